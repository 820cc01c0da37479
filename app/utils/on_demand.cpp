#include "utils/on_demand.h"

#include <QEvent>
#include <QTimerEvent>

#include <chrono>
#include <coroutine>
#include <utility>

namespace on_demand {
namespace {

using namespace std::chrono_literals;

// A page that is not on the screen within a quarter of a second (hidden, or
// made by a test) does not hold the module back any longer.
constexpr auto kLongestWait = 250ms;

// Resumes the coroutine that awaits it one turn of the event loop after the
// page's first paint (the frame reaches the screen), after kLongestWait, or as
// the page goes away, whichever comes first. It owns
// nothing the event loop must still run for, so a wait never outlives its page
// and no coroutine is left pending when the application closes.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget* page)
        : m_page(page)
    {
    }

    ~FirstFrame() override
    {
        m_ended = true;
        QObject::disconnect(m_pageGone);
        if (m_page)
            m_page->removeEventFilter(this);
    }

    // Awaited once, as `co_await frame.ended()`.
    auto ended()
    {
        struct Awaiter {
            FirstFrame* frame;
            bool await_ready() const noexcept { return !frame->m_page; }
            void await_suspend(std::coroutine_handle<> waiting) { frame->start(waiting); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_timer && !m_painted) {
            // One more turn of the event loop: the frame reaches the screen.
            m_painted = true;
            killTimer(m_timer);
            m_timer = startTimer(0);
        }
        return QObject::eventFilter(watched, event);
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_timer)
            end();
    }

private:
    // Held by the connection that ends the wait when the page goes away.
    class EndWhenDropped {
    public:
        explicit EndWhenDropped(FirstFrame* wait)
            : m_wait(wait)
        {
        }
        EndWhenDropped(EndWhenDropped&& other) noexcept
            : m_wait(std::exchange(other.m_wait, nullptr))
        {
        }
        EndWhenDropped(const EndWhenDropped&) = delete;
        EndWhenDropped& operator=(const EndWhenDropped&) = delete;
        EndWhenDropped& operator=(EndWhenDropped&&) = delete;
        ~EndWhenDropped()
        {
            if (m_wait)
                m_wait->end();
        }
        void operator()() const {}

    private:
        FirstFrame* m_wait;
    };

    void start(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        m_page->installEventFilter(this);
        m_timer = startTimer(kLongestWait);
        // The page going away: a widget's destroyed() comes while guards on
        // it still read it as there, so the wait watches a connection instead
        // (from a signal of its own that is never emitted) whose context is
        // the page. Its functor is dropped only when the page's last base
        // destructor runs, after every QPointer to the page and to what it
        // held reads null; the wait ends then, and the code after it sees the
        // page gone.
        m_pageGone = QObject::connect(this, &QObject::objectNameChanged, m_page.data(), EndWhenDropped{this});
    }

    // Resumes the waiting coroutine, once. It may finish and free this object
    // before returning: nothing here is touched after the resume.
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_timer)
            killTimer(m_timer);
        m_timer = 0;
        QObject::disconnect(m_pageGone);   // drops the functor: end() again, a no-op
        if (m_page)
            m_page->removeEventFilter(this);
        std::exchange(m_waiting, nullptr).resume();
    }

    QPointer<QWidget> m_page;
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_pageGone;
    int m_timer = 0;
    bool m_painted = false;
    bool m_ended = false;
};

} // namespace

QCoro::Task<> untilDrawn(QPointer<QWidget> page, QString module)
{
    if (!page || nimbel::Modules::isLoaded(module))
        co_return;
    FirstFrame frame(page.data());
    co_await frame.ended();
}

} // namespace on_demand
