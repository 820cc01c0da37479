#pragma once
// co_await onWorker(fn): runs fn on the global thread pool and resumes the
// awaiting coroutine on the UI thread with fn's result. For CPU-heavy work
// (password hashing and the like); fn must not touch UI-thread objects.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>

namespace cloud {

template <typename F>
class WorkerAwaitable {
public:
    using Result = std::invoke_result_t<F&>;
    explicit WorkerAwaitable(F fn) : m_fn(std::move(fn)) {}

    bool await_ready() const { return QCoreApplication::instance() == nullptr; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        QThreadPool::globalInstance()->start([this, handle] {
            compute();
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }

    Result await_resume()
    {
        if (!m_done)
            compute(); // no event loop: ran here
        if (m_failure)
            std::rethrow_exception(m_failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_result);
    }

private:
    void compute()
    {
        try {
            if constexpr (std::is_void_v<Result>)
                m_fn();
            else
                m_result.emplace(m_fn());
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_done = true;
    }

    F m_fn;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> m_result{};
    std::exception_ptr m_failure;
    bool m_done = false;
};

template <typename F>
WorkerAwaitable<F> onWorker(F fn)
{
    return WorkerAwaitable<F>(std::move(fn));
}

} // namespace cloud
