#pragma once
// A timer on the active clock (toolkit/clock.h). With the system clock it is a
// QTimer; started while a FakeClock is active, it fires when that fake clock
// is moved past its due time, so rules built on timers (countdowns, periodic
// passes, pauses) run in tests without waiting.
#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace toolkit {

class FakeClock;

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    // (Re)starts the timer: it fires `intervalMs` from now, and again every
    // interval unless single-shot.
    void start(int intervalMs);
    void stop();
    bool isActive() const;
    int interval() const { return m_interval; }

    // Runs `fn` once after `ms` on the active clock; stops when `context` is destroyed.
    static void singleShot(int ms, QObject* context, std::function<void()> fn);

Q_SIGNALS:
    void timeout();

private:
    friend class FakeClock;
    void detach();
    void fireFromClock(); // called by the fake clock at the due time

    bool m_singleShot = false;
    int m_interval = 0;
    QTimer m_system;
    FakeClock* m_fake = nullptr;
    QDateTime m_due;
    quint64 m_order = 0; // start order, for timers due at the same moment
};

} // namespace toolkit
