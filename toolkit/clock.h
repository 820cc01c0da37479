#pragma once
// The time that rules depend on (countdowns, ages, timeouts). Code asks
// toolkit::now() instead of the system directly, so tests can set the time.
#include <QDateTime>

#include <optional>
#include <vector>

namespace toolkit {

class Timer;

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Current local date and time from the active clock.
QDateTime now();

// Makes `clock` the active clock (not owned); nullptr restores the system clock.
void setClock(const Clock* clock);
// The active clock, or nullptr for the system clock.
const Clock* activeClock();

// A clock that only moves when told to. Timers (toolkit::Timer) started while
// it is the active clock run on it: moving the clock forward fires each timer
// that falls due on the way, in time order, with now() at its due time.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start) : m_now(std::move(start)) {}
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete; // its running timers belong to one clock
    FakeClock& operator=(const FakeClock&) = delete;
    QDateTime now() const override { return m_now; }
    void set(QDateTime t);
    void advanceMs(qint64 ms);

    // When the earliest running timer falls due; none when no timer runs.
    std::optional<QDateTime> nextTimerDue() const;
    // Moves to the earliest due time and fires the timers due then; false when
    // no timer runs.
    bool advanceToNextTimer();

private:
    friend class Timer;
    void moveTo(const QDateTime& target);
    QDateTime m_now;
    std::vector<Timer*> m_timers;
};

// Installs a fake clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(const Clock* clock) { setClock(clock); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace toolkit
