/*
 * Runs delayed actions through a replaceable scheduler, Qt single-shot timers unless another was
 * installed. The manual scheduler only queues in after; advance then runs what is due inside its
 * own call, by due time and, for equal times, in the order queued.
 */
#include "widgets/delays.h"

#include <QTimer>
#include <algorithm>

namespace delays {
namespace {

class TimerScheduler : public Scheduler {
public:
    void after(int ms, QObject* context, std::function<void()> action) override
    {
        QTimer::singleShot(ms, context, std::move(action));
    }
};

Scheduler*& injected()
{
    static Scheduler* s = nullptr;
    return s;
}

} // namespace

Scheduler& scheduler()
{
    static TimerScheduler timers;
    return injected() ? *injected() : timers;
}

void setScheduler(Scheduler* s)
{
    injected() = s;
}

void ManualScheduler::after(int ms, QObject* context, std::function<void()> action)
{
    m_entries.push_back(Entry{m_now + std::max(0, ms), m_order++, context, std::move(action)});
}

void ManualScheduler::advance(int ms)
{
    const qint64 end = m_now + ms;
    while (true) {
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_entries.end() || next->due > end)
            break;
        // The entry leaves the list before it runs, because its action may queue more and
        // invalidate the iterator. An action at time 100 that queues another for 50 ms later still
        // gets it run when this advance ends at 150.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_now = entry.due;
        if (entry.context)
            entry.action();
    }
    m_now = end;
}

} // namespace delays
