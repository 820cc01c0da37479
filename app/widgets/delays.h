#pragma once
// Short waits of the post widgets (a button's report delay, the follow
// button's store delay), behind one seam so tests can move time by hand.
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace delays {

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `action` after `ms` milliseconds unless `context` is gone by then.
    virtual void after(int ms, QObject* context, std::function<void()> action) = 0;
};

// The scheduler in force (Qt timers unless a test installed another).
Scheduler& scheduler();
void setScheduler(Scheduler* scheduler);   // nullptr restores the timers

inline void after(int ms, QObject* context, std::function<void()> action)
{
    scheduler().after(ms, context, std::move(action));
}

// Time that moves only when told to; installs itself while it lives.
class ManualScheduler : public Scheduler {
public:
    ManualScheduler() { setScheduler(this); }
    ~ManualScheduler() override { setScheduler(nullptr); }
    void after(int ms, QObject* context, std::function<void()> action) override;
    // Moves time on by `ms`, running what falls due, in order of due time.
    void advance(int ms);
    qint64 now() const { return m_now; }

private:
    struct Entry {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    std::vector<Entry> m_entries;
    qint64 m_now = 0;
    quint64 m_order = 0;
};

} // namespace delays
