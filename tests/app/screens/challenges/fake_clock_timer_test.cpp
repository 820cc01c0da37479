// Timers on the fake clock: moving the clock fires what falls due, in time
// order, with the clock reading each timer's due time; and the same timer on
// the system clock.
#include "toolkit/clock.h"
#include "toolkit/timer.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FakeClockTimer, FiresDueTimersInTimeOrderAsTheClockMoves)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'000'000);
    toolkit::FakeClock clock(start);
    toolkit::ScopedClock scoped(&clock);
    QStringList fired;
    auto at = [&](const char* name) {
        return [&fired, &start, name] {
            fired << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(start.msecsTo(toolkit::now()));
        };
    };
    toolkit::Timer periodic;
    QObject::connect(&periodic, &toolkit::Timer::timeout, at("tick"));
    periodic.start(1000);
    toolkit::Timer once;
    once.setSingleShot(true);
    QObject::connect(&once, &toolkit::Timer::timeout, at("once"));
    once.start(2500);
    // A timer started from a slot fires in the same move when it falls due within it.
    QObject context;
    toolkit::Timer::singleShot(1500, &context, [&] {
        at("chain")();
        toolkit::Timer::singleShot(200, &context, at("chained"));
    });

    EXPECT_EQ(clock.nextTimerDue(), start.addMSecs(1000));
    clock.advanceMs(3000);
    EXPECT_EQ(fired, (QStringList{"tick@1000", "chain@1500", "chained@1700", "tick@2000", "once@2500", "tick@3000"}));
    EXPECT_EQ(start.msecsTo(toolkit::now()), 3000);
    EXPECT_FALSE(once.isActive());
    EXPECT_TRUE(periodic.isActive());

    // Restarting moves the due time; stopping and destroying take a timer off the clock.
    fired.clear();
    periodic.start(400); // next at 3400
    clock.advanceMs(300);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_TRUE(clock.advanceToNextTimer());
    EXPECT_EQ(fired, QStringList{"tick@3400"});
    periodic.stop();
    {
        toolkit::Timer gone;
        QObject::connect(&gone, &toolkit::Timer::timeout, at("gone"));
        gone.start(10);
    }
    EXPECT_FALSE(clock.advanceToNextTimer());
    clock.advanceMs(60'000);
    EXPECT_EQ(fired, QStringList{"tick@3400"});
}

TEST(FakeClockTimer, OutlivesItsClockAndRunsOnTheSystemClockWithoutOne)
{
    auto timer = std::make_unique<toolkit::Timer>();
    {
        toolkit::FakeClock clock(QDateTime::currentDateTime());
        toolkit::ScopedClock scoped(&clock);
        timer->start(1000);
        EXPECT_TRUE(timer->isActive());
    }
    EXPECT_FALSE(timer->isActive()); // its clock is gone

    int fired = 0;
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &toolkit::Timer::timeout, [&] { ++fired; });
    timer->start(0); // the system clock: a plain timer of the event loop
    for (int i = 0; i < 1000 && fired == 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isActive());
}

} // namespace
