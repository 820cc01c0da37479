/*
 * Checks the text form of real numbers and local times, then the layout of generated UUIDs and the
 * rising order of the time-based ones.
 */
#include "cloud/core/text_format.h"
#include "cloud/core/uuid.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>

TEST(TextFormat, RealsAsTheOriginalPlatformPrintsThem)
{
    struct Case {
        double value;
        const char* text;
    };
    // Plain digits run from 0.000001 up to 1e20; 1e-7 and 1e21 switch to an exponent. Whole
    // numbers get a trailing .0 in plain form only, and negative zero keeps its sign.
    const Case cases[] = {
        {40.0, "40.0"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234567.0, "1234567.0"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {-1.25e-8, "-1.25e-8"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {std::nan(""), "NaN"},
        {HUGE_VAL, "Infinity"},
        {-HUGE_VAL, "-Infinity"},
        {123.456, "123.456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cloud::formatReal(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(TextFormat, IsoLocalTextHasMicroseconds)
{
    // Milliseconds times 1000 are microseconds, so .123 plus 456 gives .123456. The date is built
    // in local time like the text, so the expected string does not depend on the machine's time
    // zone.
    const qint64 us = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123)).toMSecsSinceEpoch() * 1000 + 456;
    EXPECT_EQ(cloud::isoLocalText(us), "2024-03-05T07:08:09.123456");
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}$)"));
    EXPECT_TRUE(shape.match(cloud::isoLocalNow()).hasMatch());
}

TEST(Uuid, VersionsAndVariant)
{
    // The digit that opens the third group is the version, 1 or 4, and the one that opens the
    // fourth is the variant, 8, 9, a or b.
    static const QRegularExpression v1(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    static const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(v1.match(cloud::uuidV1()).hasMatch()) << cloud::uuidV1().toStdString();
    EXPECT_TRUE(v4.match(cloud::uuidV4()).hasMatch()) << cloud::uuidV4().toStdString();
}

TEST(Uuid, TimeBasedIdsNeverRepeatAndFollowTime)
{
    auto timeOf = [](const QString& u) {
        // The most significant part goes first so that ids compare by time. Starting at index 15
        // skips the version digit, leaving 3 + 4 + 8 = 15 hex digits, or 60 bits, which fit a
        // quint64.
        const QString hex = u.mid(15, 3) + u.mid(9, 4) + u.mid(0, 8); // time_hi, time_mid, time_low
        return hex.toULongLong(nullptr, 16);
    };
    QSet<QString> seen;
    quint64 last = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString u = cloud::uuidV1();
        EXPECT_FALSE(seen.contains(u));
        seen.insert(u);
        const quint64 t = timeOf(u);
        // Strictly greater, so ids requested within the same 100 ns tick must still get distinct,
        // rising times.
        EXPECT_GT(t, last);
        last = t;
    }
    // The time field counts 100 ns since 1582-10-15.
    const quint64 nowTicks = quint64(QDateTime::currentMSecsSinceEpoch()) * 10000 + 0x01B21DD213814000ULL;
    // The smaller value is taken from the larger because an unsigned difference would wrap below
    // zero. There are 10000 ticks in a millisecond, so the limit is one minute.
    EXPECT_LT(nowTicks > last ? nowTicks - last : last - nowTicks, 10000ULL * 60000);
}
