/*
 * Pins down the value type that the other cloud tests build on: kinds that never compare equal
 * across each other, maps that remember insertion order, copies that do not share changes, and
 * strict as...() accessors that throw where the lenient to...() helpers fall back. The timestamp
 * tests then fix the valid range, the ISO text form and the rounding before 1970. Equality here is
 * exact, unlike the store's sort order, in which 1 and 1.0 tie.
 */
#include "cloud/core/value.h"

#include <gtest/gtest.h>

#include <cmath>

using cloud::Timestamp;
using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

TEST(Value, KindsStayDistinct)
{
    struct Case {
        Value a, b;
    };
    // These pairs look alike as text or as numbers but must stay unequal, including the two zeros,
    // which differ only in sign.
    const Case cases[] = {
        {Value(1), Value(1.0)},
        {Value(0), Value(false)},
        {Value(), Value(QString())},
        {Value(QStringLiteral("abc")), Value::bytes("abc")},
        {Value(QStringLiteral("users/a")), Value(cloud::Reference{QStringLiteral("users/a")})},
        {Value(ValueList{}), Value(ValueMap{})},
        {Value(0.0), Value(-0.0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.a == c.b) << debugString(c.a).toStdString() << " vs " << debugString(c.b).toStdString();
        // Guards against an equality that simply answers false: a copy must still equal its
        // source.
        EXPECT_TRUE(c.a == Value(c.a));
    }
    EXPECT_EQ(Value(qint64(7)).type(), Value::Type::Integer);
    EXPECT_EQ(Value(7.0).type(), Value::Type::Real);
    const double nan = std::nan("");
    // A plain double comparison would say false for NaN, so equality of values cannot rest on it
    // alone.
    EXPECT_TRUE(Value(nan) == Value(nan)); // a value equals itself
}

TEST(Value, NullIsNotAbsent)
{
    ValueMap m{{QStringLiteral("a"), Value()}};
    // Stops the test on a null pointer, because the next line dereferences the result. find()
    // gives null for a missing key, while a key holding a null value gives a pointer to that
    // value.
    ASSERT_NE(m.find(QStringLiteral("a")), nullptr);
    EXPECT_TRUE(m.find(QStringLiteral("a"))->isNull());
    EXPECT_EQ(m.find(QStringLiteral("b")), nullptr);
    EXPECT_TRUE(m.contains(QStringLiteral("a")));
    EXPECT_FALSE(m.contains(QStringLiteral("b")));
}

TEST(Value, MapKeepsInsertionOrderAndReplacesInPlace)
{
    ValueMap m;
    m.insert(QStringLiteral("z"), 1);
    m.insert(QStringLiteral("a"), 2);
    m.insert(QStringLiteral("m"), 3);
    m.insert(QStringLiteral("a"), 4); // stays second
    EXPECT_EQ(m.keys(), (QStringList{"z", "a", "m"}));
    EXPECT_EQ(m.value(QStringLiteral("a")), Value(4));
    EXPECT_TRUE(m.remove(QStringLiteral("z")));
    // Removal gives up the old position, so "z" now comes last, whereas the second insert of "a"
    // above kept its place.
    m[QStringLiteral("z")] = 5; // re-inserted at the end
    EXPECT_EQ(m.keys(), (QStringList{"a", "m", "z"}));
    // Order matters for exact equality.
    const ValueMap x{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    const ValueMap y{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}};
    EXPECT_FALSE(x == y);
}

TEST(Value, CopiesAreIndependent)
{
    Value a = ValueMap{{QStringLiteral("k"), ValueList{1, 2}}};
    Value b = a;
    // Changes a list nested inside the copied map, which shows that independence reaches below the
    // top level: a keeps two elements while b has three.
    b.mapRef()[QStringLiteral("k")].listRef().append(3);
    EXPECT_EQ(a.asMap().value(QStringLiteral("k")).asList().size(), 2);
    EXPECT_EQ(b.asMap().value(QStringLiteral("k")).asList().size(), 3);
}

TEST(Value, StrictAccessorsRefuseOtherKinds)
{
    EXPECT_THROW(Value(1.5).asInt(), cloud::TypeError);
    EXPECT_THROW(Value(QStringLiteral("1")).asInt(), cloud::TypeError);
    EXPECT_THROW(Value().asText(), cloud::TypeError);
    EXPECT_THROW(Value(1).asBool(), cloud::TypeError);
    // asDouble() accepts an integer, but asInt() above refuses 1.5 and the text "1": widening is
    // allowed, narrowing and parsing are not.
    EXPECT_EQ(Value(3).asDouble(), 3.0); // a number of either kind
    // EXPECT_THROW does not look at the message, so this case catches the error itself. FAIL() is
    // reached only if asInt() returned.
    try {
        Value(2.5).asInt();
        FAIL();
    } catch (const cloud::TypeError& e) {
        EXPECT_STREQ(e.what(), "expected integer, found real");
    }
}

TEST(Value, LenientHelpers)
{
    struct Case {
        Value v;
        QString text;
    };
    // Reals keep a ".0" in text, also inside lists, so 40.0 and 40 remain distinguishable.
    const Case cases[] = {
        {Value(QStringLiteral("hi")), "hi"}, {Value(40.0), "40.0"}, {Value(0.5), "0.5"},  {Value(12), "12"},
        {Value(true), "true"},                {Value(), "null"},     {Value(ValueList{1, 2.0}), "[1, 2.0]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.toString(), c.text);
    // Conversion to an integer cuts off the fraction instead of rounding, so 2.9 gives 2.
    EXPECT_EQ(Value(2.9).toInt(), 2);
    // Where the kind does not fit, the helpers return a default: the given 7 here, false for the
    // number 1, and an empty list for a value that is no list.
    EXPECT_EQ(Value(QStringLiteral("x")).toInt(7), 7);
    EXPECT_EQ(Value(4).toDouble(), 4.0);
    EXPECT_FALSE(Value(1).toBool());
    EXPECT_EQ(Value(QStringList{"a", "b"}).toStringList(), (QStringList{"a", "b"}));
    EXPECT_TRUE(Value(1).toStringList().isEmpty());
}

TEST(Timestamp, CoversYearOneToTheLastNanosecondOf9999)
{
    EXPECT_EQ(Timestamp::max().seconds, 253402300799LL);
    EXPECT_EQ(Timestamp::max().nanos, 999999999);
    EXPECT_EQ(Timestamp::max().toIsoString(), "9999-12-31T23:59:59.999999999Z");
    EXPECT_EQ(Timestamp::min().toIsoString(), "0001-01-01T00:00:00Z");
    EXPECT_TRUE(Timestamp::max().isValid());
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces. One second past the maximum would already be year 10000, and nanos must stay below
    // 1000000000.
    EXPECT_FALSE((Timestamp{Timestamp::kMaxSeconds + 1, 0}.isValid()));
    EXPECT_FALSE((Timestamp{0, 1000000000}.isValid()));
    EXPECT_EQ(Timestamp::max().toDateTime().date(), QDate(9999, 12, 31));
}

TEST(Timestamp, IsoTexts)
{
    struct Case {
        const char* text;
        std::optional<Timestamp> expected;
    };
    // An offset is subtracted to reach UTC: 13:30 at +01:00 is the same second, 1709209800, as
    // 12:30Z. The fraction .000001 is 1000 ns. Ten fraction digits, hour 24, a missing zone and
    // year 0 are all refused.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", Timestamp{0, 0}},
        {"2024-02-29T12:30:00.5Z", Timestamp{1709209800, 500000000}},
        {"2024-02-29T13:30:00.000001+01:00", Timestamp{1709209800, 1000}},
        {"1969-12-31T23:59:59.999999999Z", Timestamp{-1, 999999999}},
        {"9999-12-31T23:59:59.999999999Z", Timestamp::max()},
        {"2023-02-29T00:00:00Z", std::nullopt},       // not a leap year
        {"2024-01-01T00:00:00", std::nullopt},        // no zone
        {"2024-01-01T24:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00.1234567890Z", std::nullopt},
        {"0000-12-31T00:00:00Z", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = Timestamp::fromIsoString(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        // Both sides may be empty, so they are compared only when both hold a timestamp; a
        // mismatch has already been reported above.
        if (parsed && c.expected) {
            EXPECT_EQ(*parsed, *c.expected) << c.text;
        }
    }
    const Timestamp t{1709209800, 120000000};
    // The fraction prints as .120 and not .12, while a timestamp without nanoseconds prints no
    // fraction at all.
    EXPECT_EQ(t.toIsoString(), "2024-02-29T12:30:00.120Z");
    EXPECT_EQ(Timestamp::fromIsoString(t.toIsoString()), t);
}

TEST(Timestamp, MillisAndMicrosBeforeTheEpoch)
{
    // Seconds round down so that nanos is never negative: -1 ms is -1 s plus 999000000 ns, and
    // -1.5 s is -2 s plus 500000000 ns. Converting back gives -2 * 1000 + 500 = -1500.
    EXPECT_EQ(Timestamp::fromMillis(-1), (Timestamp{-1, 999000000}));
    EXPECT_EQ(Timestamp::fromMicros(-1500000), (Timestamp{-2, 500000000}));
    EXPECT_EQ((Timestamp{-2, 500000000}).toMillis(), -1500);
}
