/*
 * Runs each timer on one of two engines, chosen anew at every start(): a QTimer, or an entry in
 * the list of the FakeClock that is active at that moment. For the second, moveTo() repeatedly
 * picks the earliest due timer, sets the clock to its due time and fires it. m_fake and the list
 * entry are set and cleared together, so timer and clock can be destroyed in either order.
 */
#include "toolkit/timer.h"

#include "toolkit/clock.h"

#include <algorithm>

namespace toolkit {
namespace {
quint64 g_startOrder = 0;
}

Timer::Timer(QObject* parent) : QObject(parent)
{
    connect(&m_system, &QTimer::timeout, this, [this] {
        if (m_singleShot)
            m_system.stop();
        Q_EMIT timeout();
    });
}

Timer::~Timer()
{
    detach();
}

void Timer::start(int intervalMs)
{
    // Leaves the engine of the previous start first, so a restarted timer is never listed twice.
    stop();
    m_interval = std::max(0, intervalMs);
    if (auto* fake = dynamic_cast<FakeClock*>(const_cast<Clock*>(activeClock()))) {
        m_fake = fake;
        m_due = fake->now().addMSecs(m_interval);
        m_order = ++g_startOrder;
        fake->m_timers.push_back(this);
        return;
    }
    m_system.setSingleShot(m_singleShot);
    m_system.start(m_interval);
}

void Timer::stop()
{
    m_system.stop();
    detach();
}

bool Timer::isActive() const
{
    return m_fake != nullptr || m_system.isActive();
}

void Timer::detach()
{
    if (!m_fake)
        return;
    auto& timers = m_fake->m_timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    m_fake = nullptr;
}

void Timer::fireFromClock()
{
    if (m_singleShot) {
        // Detached before timeout() is emitted, so a slot sees the timer inactive and can start it
        // again.
        detach();
    } else {
        // At least 1 ms, or a repeating timer with interval 0 would stay due and moveTo() would
        // never finish.
        m_due = m_due.addMSecs(std::max(1, m_interval));
        m_order = ++g_startOrder;
    }
    Q_EMIT timeout();
}

void Timer::singleShot(int ms, QObject* context, std::function<void()> fn)
{
    auto* timer = new Timer(context);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

// ---- FakeClock's timers ----------------------------------------------------

FakeClock::~FakeClock()
{
    // A copy, because detach() erases from m_timers.
    const auto timers = m_timers;
    for (Timer* t : timers)
        t->detach();
}

void FakeClock::set(QDateTime t)
{
    if (t > m_now)
        moveTo(t);
    else
        m_now = std::move(t);
}

void FakeClock::advanceMs(qint64 ms)
{
    moveTo(m_now.addMSecs(ms));
}

std::optional<QDateTime> FakeClock::nextTimerDue() const
{
    std::optional<QDateTime> due;
    for (const Timer* t : m_timers)
        if (!due || t->m_due < *due)
            due = t->m_due;
    return due;
}

bool FakeClock::advanceToNextTimer()
{
    const auto due = nextTimerDue();
    if (!due)
        return false;
    moveTo(std::max(*due, m_now));
    return true;
}

void FakeClock::moveTo(const QDateTime& target)
{
    // The list is searched afresh after each firing, since slots may start or stop timers. A 100
    // ms repeating timer under advanceMs(250) fires at 100 and 200, and the clock ends at 250.
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : m_timers)
            if (t->m_due <= target &&
                (!next || t->m_due < next->m_due || (t->m_due == next->m_due && t->m_order < next->m_order)))
                next = t;
        if (!next)
            break;
        if (next->m_due > m_now)
            m_now = next->m_due;
        next->fireFromClock();
    }
    m_now = target;
}

} // namespace toolkit
