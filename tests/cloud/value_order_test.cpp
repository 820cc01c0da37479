// The store's order of values, and the index encoding that must sort the
// same way byte by byte.
#include "cloud/core/value_order.h"
#include "cloud/firestore/local/index_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using cloud::Timestamp;
using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

namespace {

// Reduces a comparison result to -1, 0 or 1, because memcmp promises only the sign and not the
// size of its result.
int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Orders two values by their encoded keys alone: first the bytes both keys have, then the length.
// For keys 01 02 and 01 02 00 the first two bytes tie, and 2 - 3 puts the shorter one first.
int keyOrder(const Value& a, const Value& b)
{
    const QByteArray x = cloud::local::indexKey(a), y = cloud::local::indexKey(b);
    // memcmp compares bytes as unsigned, so 0xff sorts above 0x01. The shorter size keeps it from
    // reading past the end of either key.
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    return c != 0 ? sign(c) : sign(int(x.size() - y.size()));
}

// Ascending; values within one group are equal.
std::vector<std::vector<Value>> orderedGroups()
{
    const double inf = std::numeric_limits<double>::infinity();
    // As a double this rounds to 9007199254740992, so an order that compared integers through
    // doubles would merge it with the group before it.
    const qint64 big = 9007199254740993LL; // 2^53 + 1: not a real number exactly
    // Integers and reals share one numeric order, with NaN below -inf. The largest qint64 is one
    // less than 9223372036854775808.0 and must stay below it. Maps compare by sorted key and not
    // by insertion order: {b: 1.0, a: 1} ties with {a: 1, b: 1}, and both come before {a: 2}
    // because the value of "a" decides before "b" is looked at.
    return {
        {Value()},
        {Value(false)},
        {Value(true)},
        {Value(std::nan("")), Value(-std::nan(""))},
        {Value(-inf)},
        {Value(std::numeric_limits<qint64>::min()), Value(-9223372036854775808.0)},
        {Value(-2.5)},
        {Value(-1), Value(-1.0)},
        {Value(0), Value(0.0), Value(-0.0)},
        {Value(0.5)},
        {Value(1), Value(1.0)},
        {Value(9007199254740992LL), Value(9007199254740992.0)},
        {Value(big)},
        {Value(9007199254740994.0), Value(9007199254740994LL)},
        {Value(std::numeric_limits<qint64>::max())},
        {Value(9223372036854775808.0)},
        {Value(inf)},
        {Value(Timestamp::min())},
        {Value(Timestamp{-1, 999999999})},
        {Value(Timestamp{0, 0})},
        {Value(Timestamp{0, 1})},
        {Value(Timestamp::max())},
        {Value(QString())},
        {Value(QString(QChar(0)))},
        {Value(QStringLiteral("A"))},
        {Value(QStringLiteral("Z"))},
        {Value(QStringLiteral("a"))},
        {Value(QStringLiteral("a") + QChar(0))},
        {Value(QStringLiteral("ab"))},
        {Value(QStringLiteral("é"))},
        {Value(QStringLiteral("ط"))},                  // U+0637
        {Value(QString(QChar(0xFFFD)))},               // below every supplementary character
        {Value(QString::fromUcs4(U"\U0001F600", 1))},   // UTF-16 would put this first
        {Value::bytes(QByteArray())},
        {Value::bytes(QByteArray(1, '\0'))},
        {Value::bytes("\x01")},
        {Value::bytes("\xff")},
        {Value(cloud::Reference{QStringLiteral("a/b")})},
        {Value(cloud::Reference{QStringLiteral("a/b/c/d")})},
        {Value(cloud::Reference{QStringLiteral("a/ba")})},
        {Value(cloud::Reference{QStringLiteral("b/a")})},
        {Value(ValueList{})},
        {Value(ValueList{Value()})},
        {Value(ValueList{1, 2}), Value(ValueList{1.0, 2})},
        {Value(ValueList{1, 2, 3})},
        {Value(ValueList{1, QStringLiteral("a")})},
        {Value(ValueList{2})},
        {Value(ValueMap{})},
        {Value(ValueMap{{QStringLiteral("a"), 1}})},
        {Value(ValueMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}}),
         Value(ValueMap{{QStringLiteral("b"), 1.0}, {QStringLiteral("a"), 1}})},
        {Value(ValueMap{{QStringLiteral("a"), 2}})},
        {Value(ValueMap{{QStringLiteral("b"), 0}})},
    };
}

} // namespace

TEST(ValueOrder, KindsThenValues)
{
    // The loops visit both (i, j) and (j, i) as well as i == j, so the order is also checked for
    // symmetry and for ties inside a group.
    const auto groups = orderedGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = 0; j < groups.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            for (const Value& a : groups[i]) {
                for (const Value& b : groups[j]) {
                    EXPECT_EQ(sign(cloud::compareValues(a, b)), expected)
                        << debugString(a).toStdString() << " vs " << debugString(b).toStdString();
                }
            }
        }
    }
}

// Repeats the full comparison on the encoded keys. A result of 0 needs the same bytes and the same
// length, so equal values such as 1 and 1.0 must encode identically.
TEST(ValueOrder, IndexKeysSortLikeTheValues)
{
    const auto groups = orderedGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = 0; j < groups.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            for (const Value& a : groups[i])
                for (const Value& b : groups[j])
                    EXPECT_EQ(keyOrder(a, b), expected)
                        << debugString(a).toStdString() << " vs " << debugString(b).toStdString();
        }
    }
}

TEST(ValueOrder, KindBoundsEncloseEveryValueOfTheKind)
{
    using cloud::local::indexKey;
    using cloud::local::kindEnd;
    using cloud::local::kindStart;
    // Takes the key range of each value's kind and checks it against one value from every group:
    // those of the same kind must fall inside and all others outside.
    for (const auto& group : orderedGroups()) {
        for (const Value& v : group) {
            for (const auto& other : orderedGroups()) {
                // The first member is enough, since the members of a group share one key. The
                // reference stays valid because the loop keeps the temporary groups alive.
                const Value& w = other.front();
                // Integers and reals need the same rank here: the key of 0.5 lies between those of
                // 0 and 1, so a range that holds both integers holds it too.
                const bool sameKind = cloud::typeRank(v) == cloud::typeRank(w);
                const QByteArray key = indexKey(w);
                // The start belongs to the range and the end does not, so the end of one kind may
                // coincide with the start of the next.
                const bool inside = key >= kindStart(v) && key < kindEnd(v);
                EXPECT_EQ(inside, sameKind) << debugString(v).toStdString() << " / " << debugString(w).toStdString();
            }
        }
    }
}
