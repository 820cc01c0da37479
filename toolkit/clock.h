#pragma once
// The time that rules depend on (countdowns, ages, timeouts). Code asks
// toolkit::now() instead of the system directly, so tests can set the time.
#include <QDateTime>

namespace toolkit {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Current local date and time from the active clock.
QDateTime now();

// Makes `clock` the active clock (not owned); nullptr restores the system clock.
void setClock(const Clock* clock);

// A clock that only moves when told to.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime t) { m_now = std::move(t); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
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
