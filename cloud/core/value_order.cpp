/*
 * Compares two store values of any kind and answers -1, 0 or 1. compareValues settles the matter
 * by typeRank first; only when the ranks agree does it look at the contents, calling itself for
 * what lists and maps hold. compareText serves plain text, map keys and the segments of references
 * alike. No state is kept between calls.
 */
#include "cloud/core/value_order.h"

#include <algorithm>
#include <cmath>

namespace cloud {
namespace {

// Uses only <, so a NaN on either side would come out as 0, equal to everything; compareNumbers
// deals with NaN before it calls this.
template <typename T>
int cmp(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Exact comparison of an integer with a real that is not NaN.
int compareIntReal(qint64 i, double d)
{
    // The two limits are -2^63 and 2^63, both exact as doubles. They also catch the infinities and
    // leave only reals that can be converted to qint64. The upper test is >= because 2^63 is one
    // past the largest qint64.
    if (d < -9223372036854775808.0)
        return 1;
    if (d >= 9223372036854775808.0)
        return -1;
    const qint64 t = qint64(d); // exact: |d| < 2^63, truncated toward zero
    if (i != t)
        return i < t ? -1 : 1;
    // The whole parts are equal here, so the fraction decides: 2 against 2.5 leaves 0.5 and gives
    // -1, -2 against -2.5 leaves -0.5 and gives 1.
    const double frac = d - double(t);
    return frac > 0 ? -1 : (frac < 0 ? 1 : 0);
}

int compareNumbers(const Value& a, const Value& b)
{
    if (a.isInteger() && b.isInteger())
        return cmp(a.asInt(), b.asInt());
    if (a.isReal() && b.isReal()) {
        const double x = a.asDouble(), y = b.asDouble();
        const bool nx = std::isnan(x), ny = std::isnan(y);
        if (nx || ny)
            return nx && ny ? 0 : (nx ? -1 : 1);
        return cmp(x, y);
    }
    // A mixed pair is not compared as two doubles, which would lose low digits: 9007199254740993
    // would turn into 9007199254740992 and equal that real, where compareIntReal gives 1.
    if (a.isInteger()) {
        const double y = b.asDouble();
        return std::isnan(y) ? 1 : compareIntReal(a.asInt(), y);
    }
    const double x = a.asDouble();
    return std::isnan(x) ? -1 : -compareIntReal(b.asInt(), x);
}

int compareReferences(const QString& a, const QString& b)
{
    // Going by segments matters because '-' is below '/' in plain text, which would put "a-b/x"
    // before "a/x". Here "a" is a prefix of "a-b", so "a/x" comes first.
    const QStringList sa = a.split(QLatin1Char('/')), sb = b.split(QLatin1Char('/'));
    const qsizetype n = std::min(sa.size(), sb.size());
    for (qsizetype i = 0; i < n; ++i)
        if (int c = compareText(sa[i], sb[i]))
            return c;
    return cmp(sa.size(), sb.size());
}

} // namespace

int typeRank(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return 1;
    case Value::Type::Integer:
    case Value::Type::Real: return 2;
    case Value::Type::Timestamp: return 3;
    case Value::Type::Text: return 4;
    case Value::Type::Bytes: return 5;
    case Value::Type::Reference: return 6;
    case Value::Type::List: return 7;
    case Value::Type::Map: return 8;
    case Value::Type::Sentinel: return 9;
    }
    return 9;
}

int compareText(const QString& a, const QString& b)
{
    // UTF-16 order differs from code point order only where surrogates meet
    // U+E000..U+FFFF; shifting the units fixes that.
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = pa[i], y = pb[i];
        if (x == y)
            continue;
        // Surrogates move up to F800..FFFF, and E000..FFFF moves down to D800..F7FF. U+FF5E
        // becomes F75E and the first unit of U+1F600, D83D, becomes F83D, so U+1F600 sorts later.
        auto fix = [](char16_t u) -> int { return u >= 0xD800 ? (u >= 0xE000 ? u - 0x800 : u + 0x2000) : u; };
        return fix(x) < fix(y) ? -1 : 1;
    }
    return cmp(a.size(), b.size());
}

int compareValues(const Value& a, const Value& b)
{
    const int ra = typeRank(a), rb = typeRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Looking at the type of a is enough: equal ranks mean equal types, except for the integer and
    // real mix that compareNumbers handles.
    switch (a.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return cmp(a.asBool(), b.asBool());
    case Value::Type::Integer:
    case Value::Type::Real: return compareNumbers(a, b);
    case Value::Type::Timestamp: return cmp(a.asTimestamp(), b.asTimestamp()) ;
    case Value::Type::Text: return compareText(a.asText(), b.asText());
    case Value::Type::Bytes: {
        const QByteArray &x = a.asBytes(), &y = b.asBytes();
        // Plain char may be signed, which would put byte 0x80 before 0x7F.
        const auto* px = reinterpret_cast<const unsigned char*>(x.constData());
        const auto* py = reinterpret_cast<const unsigned char*>(y.constData());
        if (std::lexicographical_compare(px, px + x.size(), py, py + y.size()))
            return -1;
        return std::lexicographical_compare(py, py + y.size(), px, px + x.size()) ? 1 : 0;
    }
    case Value::Type::Reference: return compareReferences(a.asReference().path, b.asReference().path);
    case Value::Type::List: {
        const ValueList &x = a.asList(), &y = b.asList();
        const qsizetype n = std::min(x.size(), y.size());
        for (qsizetype i = 0; i < n; ++i)
            if (int c = compareValues(x[i], y[i]))
                return c;
        return cmp(x.size(), y.size());
    }
    case Value::Type::Map: {
        auto sorted = [](const ValueMap& m) {
            std::vector<const ValueMap::Entry*> out;
            for (const auto& e : m)
                out.push_back(&e);
            std::sort(out.begin(), out.end(),
                      [](const auto* p, const auto* q) { return compareText(p->first, q->first) < 0; });
            return out;
        };
        const auto x = sorted(a.asMap()), y = sorted(b.asMap());
        const size_t n = std::min(x.size(), y.size());
        for (size_t i = 0; i < n; ++i) {
            // The key counts before the value at each position: {a: 1, b: 9} comes before {a: 1,
            // c: 0} because b < c, and 9 is not compared with 0.
            if (int c = compareText(x[i]->first, y[i]->first))
                return c;
            if (int c = compareValues(x[i]->second, y[i]->second))
                return c;
        }
        return cmp(x.size(), y.size());
    }
    case Value::Type::Sentinel: return 0;
    }
    return 0;
}

} // namespace cloud
