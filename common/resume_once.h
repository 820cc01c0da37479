#pragma once
// Resuming a suspended coroutine from whichever of several events comes
// first: every copy shares the one handle, the first call resumes and the
// others find nothing left to do.
//
//   void await_suspend(std::coroutine_handle<> waiting)
//   {
//       const velnor::ResumeOnce resume(waiting);
//       QObject::connect(&timer, &QTimer::timeout, &timer, resume);
//       QObject::connect(until, &QObject::destroyed, &timer, resume);
//   }
#include <coroutine>
#include <memory>
#include <utility>

namespace velnor {

class ResumeOnce {
public:
    explicit ResumeOnce(std::coroutine_handle<> waiting)
        : m_handle(std::make_shared<std::coroutine_handle<>>(waiting))
    {
    }

    void operator()() const
    {
        if (const std::coroutine_handle<> h = std::exchange(*m_handle, {}))
            h.resume();
    }

private:
    std::shared_ptr<std::coroutine_handle<>> m_handle;
};

} // namespace velnor
