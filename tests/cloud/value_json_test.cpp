/*
 * Writes values to JSON text and reads them back, then feeds the reader good and bad text by hand.
 * The round trip relies on exact equality of values, so a changed kind, sign or key order counts
 * as a failure. The later tests pin down how the spelling of a number picks its kind, and which
 * line, place and message an error carries.
 */
#include "cloud/core/value_json.h"

#include <gtest/gtest.h>

#include <cmath>

using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

TEST(ValueJson, RoundTripKeepsEveryKind)
{
    // Exact equality makes small losses visible: 40.0 written as 40 would come back as an integer,
    // -0.0 without its sign would differ, and sorting the keys of zOrder would make the maps
    // unequal. The map under tagLike has the key of the timestamp tag but no timestamp in it, so
    // it must return as an ordinary map and not be rejected.
    const ValueMap doc{
        {QStringLiteral("credit"), 0},
        {QStringLiteral("rating"), 40.0},
        {QStringLiteral("half"), 0.5},
        {QStringLiteral("tiny"), 1e-7},
        {QStringLiteral("huge"), 1e300},
        {QStringLiteral("negZero"), -0.0},
        {QStringLiteral("nan"), std::nan("")},
        {QStringLiteral("inf"), -HUGE_VAL},
        {QStringLiteral("bigInt"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("none"), Value()},
        {QStringLiteral("flag"), true},
        {QStringLiteral("text"), QStringLiteral("سلام \"quoted\"\n\t\\ \x01 😀")},
        {QStringLiteral("expiry"), cloud::Timestamp::max()},
        {QStringLiteral("early"), cloud::Timestamp::min()},
        {QStringLiteral("blob"), Value::bytes(QByteArray("\0\xff", 2))},
        {QStringLiteral("ref"), cloud::Reference{QStringLiteral("users/u1")}},
        {QStringLiteral("list"), ValueList{1, 1.0, QStringLiteral("x"), ValueList{}, ValueMap{}}},
        {QStringLiteral("tagLike"), ValueMap{{QStringLiteral("$timestamp"), QStringLiteral("not a tag")}}},
        {QStringLiteral("zOrder"), ValueMap{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}}},
    };
    for (int indent : {0, 2}) {
        const QByteArray json = cloud::json::write(Value(doc), indent);
        const Value back = cloud::json::read(json);
        EXPECT_TRUE(back == Value(doc)) << json.toStdString() << "\n" << debugString(back).toStdString();
    }
}

TEST(ValueJson, NumbersAreTypedByHowTheyAreWritten)
{
    // A fraction or an exponent makes a number real, even when its value is whole as in 1e2. The
    // last entry is the largest qint64; going through a double would round it up to 2^63, out of
    // range.
    const Value v = cloud::json::read(R"([0, 0.0, 40, 40.0, 1e2, -3, 9223372036854775807])");
    const ValueList& l = v.asList();
    EXPECT_TRUE(l[0].isInteger());
    EXPECT_TRUE(l[1].isReal());
    EXPECT_TRUE(l[2].isInteger());
    EXPECT_TRUE(l[3].isReal());
    EXPECT_TRUE(l[4].isReal());
    EXPECT_EQ(l[5].asInt(), -3);
    EXPECT_EQ(l[6].asInt(), std::numeric_limits<qint64>::max());
    // The writer has to keep the ".0", since that is all that tells 40.0 from 40 on reading.
    EXPECT_EQ(cloud::json::write(Value(ValueList{40.0, 40}), 0), "[40.0,40]");
}

TEST(ValueJson, ErrorsNameTheLineAndThePlace)
{
    struct Case {
        const char* json;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\": tru\n}", 3, "unexpected character"},
        {"{\n  \"a\": 1,\n}", 3, "expected a key"},
        {"{\"a\": 1, \"a\": 2}", 1, "duplicate key \"a\""},
        {"[1, 2", 1, "expected ',' or ']'"},
        {"{\"n\":\n 99999999999999999999}", 2, "integer out of range"},
        {"{\"n\": 01}", 1, "leading zero"},
        {"\"bad \\q\"", 1, "unknown escape"},
        {"{\n\"t\": {\"$timestamp\": \"2024-13-01T00:00:00Z\"}}", 2, "value.t.$timestamp: \"2024-13-01T00:00:00Z\" is not a timestamp"},
        {"{\"b\":\n{\"$bytes\": \"***\"}}", 2, "value.b.$bytes: not valid base64"},
        {"{\"r\": {\"$ref\": \"users\"}}", 1, "value.r.$ref: \"users\" is not a document path"},
        {"{\"x\": [1, {\"$what\": 1}]}", 1, "value.x[1]: unknown tag \"$what\""},
        {"", 1, "unexpected end"},
    };
    for (const Case& c : cases) {
        try {
            cloud::json::read(QByteArray(c.json));
            // Reached only if read() returned without throwing; the failure is recorded and the
            // loop goes on to the next case.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const cloud::json::Error& e) {
            EXPECT_EQ(e.line(), c.line) << c.json << " -> " << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.message))) << e.what();
        }
    }
}
