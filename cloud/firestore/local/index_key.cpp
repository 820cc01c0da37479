/*
 * Encodes a value as bytes whose plain unsigned byte order is the order of the values, so an index
 * can compare keys without decoding them. A key starts with a byte for its kind, followed by
 * content written so that smaller values give smaller bytes; lists and maps encode their parts
 * recursively. kindStart() and kindEnd() bound the keys of one kind for range scans, and must
 * agree with the bytes encode() writes.
 */
#include "cloud/firestore/local/index_key.h"

#include "cloud/core/value_order.h"

#include <bit>
#include <cmath>

namespace cloud::local {
namespace {

// The numeric order is the sort order of the kinds. KEnd lies below every other byte here, so a
// list or map that ends first sorts before a longer one with the same beginning.
enum : quint8 {
    KEnd = 0x00,
    KMapEntry = 0x01,
    KNull = 0x05,
    KFalse = 0x0A,
    KTrue = 0x0B,
    KNaN = 0x0F,
    KNumber = 0x10,
    KTimestamp = 0x20,
    KText = 0x30,
    KBytes = 0x40,
    KReference = 0x50,
    KList = 0x60,
    KMap = 0x70,
    KAfterAll = 0x80,
};

void putBigEndian(QByteArray& out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char(quint8(v >> (i * 8)));
}

// Bytes with 0x00 escaped as 00 FF, ended by 00 01.
void putEscaped(QByteArray& out, const QByteArray& bytes)
{
    for (const char c : bytes) {
        out += c;
        if (c == 0)
            out += char(0xFF);
    }
    out += char(0);
    out += char(1);
}

void putDouble(QByteArray& out, double d)
{
    if (d == 0)
        d = 0; // -0.0 sorts with 0.0
    quint64 bits = std::bit_cast<quint64>(d);
    // Setting the sign bit puts positives above negatives, and inverting negatives reverses their
    // order, as a larger magnitude is a smaller number. The first bytes for -2, -1 and 1 become
    // 3F, 40 and BF.
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    putBigEndian(out, bits, 8);
}

void encode(QByteArray& out, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: out += char(KNull); return;
    case Value::Type::Boolean: out += char(v.asBool() ? KTrue : KFalse); return;
    case Value::Type::Integer: {
        // (largest real <= i, i minus that real): exact order among integers and reals.
        const qint64 i = v.asInt();
        double d = double(i);
        // The conversion may round up. 9007199254740995 becomes ...996 and is stepped down to
        // ...994, leaving a remainder of 1. The first test comes first because 2^63 does not fit a
        // qint64 and must not be cast back.
        if (d >= 9223372036854775808.0 || qint64(d) > i)
            d = std::nextafter(d, -INFINITY);
        out += char(KNumber);
        putDouble(out, d);
        // Neighbouring reals below 2^63 are at most 1024 apart, so the remainder fits two bytes. A
        // real writes zero here, so equal integers and reals share a key.
        putBigEndian(out, quint64(i - qint64(d)), 2);
        return;
    }
    case Value::Type::Real: {
        const double d = v.asDouble();
        if (std::isnan(d)) {
            out += char(KNaN);
            return;
        }
        out += char(KNumber);
        putDouble(out, d);
        putBigEndian(out, 0, 2);
        return;
    }
    case Value::Type::Timestamp: {
        const Timestamp t = v.asTimestamp();
        out += char(KTimestamp);
        // Flipping the sign bit makes seconds before the epoch sort below later ones.
        putBigEndian(out, quint64(t.seconds) ^ 0x8000000000000000ULL, 8);
        putBigEndian(out, quint32(t.nanos), 4);
        return;
    }
    case Value::Type::Text:
        out += char(KText);
        putEscaped(out, v.asText().toUtf8());
        return;
    case Value::Type::Bytes:
        out += char(KBytes);
        putEscaped(out, v.asBytes());
        return;
    case Value::Type::Reference:
        out += char(KReference);
        for (const QString& segment : v.asReference().path.split(QLatin1Char('/')))
            putEscaped(out, segment.toUtf8());
        // Sorts below the start of any further segment, so a path comes before the paths beneath
        // it.
        out += char(0);
        out += char(0);
        return;
    case Value::Type::List:
        out += char(KList);
        for (const Value& e : v.asList())
            encode(out, e);
        out += char(KEnd);
        return;
    case Value::Type::Map: {
        std::vector<const ValueMap::Entry*> entries;
        for (const auto& e : v.asMap())
            entries.push_back(&e);
        // Sorted by key so that the order of insertion does not affect the result.
        std::sort(entries.begin(), entries.end(),
                  [](const auto* a, const auto* b) { return compareText(a->first, b->first) < 0; });
        out += char(KMap);
        for (const auto* e : entries) {
            out += char(KMapEntry);
            putEscaped(out, e->first.toUtf8());
            encode(out, e->second);
        }
        out += char(KEnd);
        return;
    }
    case Value::Type::Sentinel: out += char(KAfterAll); return;
    }
}

quint8 kindByte(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return KNull;
    case Value::Type::Boolean: return KFalse;
    case Value::Type::Integer:
    // Numbers span two kind bytes, NaN and KNumber, so their range starts at the lower one.
    case Value::Type::Real: return KNaN;
    case Value::Type::Timestamp: return KTimestamp;
    case Value::Type::Text: return KText;
    case Value::Type::Bytes: return KBytes;
    case Value::Type::Reference: return KReference;
    case Value::Type::List: return KList;
    case Value::Type::Map: return KMap;
    case Value::Type::Sentinel: return KAfterAll;
    }
    return KAfterAll;
}

// The end is exclusive: numbers run from 0F up to but not including 11, booleans from 0A to 0C.
quint8 kindEndByte(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return KNull + 1;
    case Value::Type::Boolean: return KTrue + 1;
    case Value::Type::Integer:
    case Value::Type::Real: return KNumber + 1;
    default: return quint8(kindByte(v) + 1);
    }
}

} // namespace

QByteArray indexKey(const Value& value)
{
    QByteArray out;
    encode(out, value);
    return out;
}

QByteArray kindStart(const Value& v) { return QByteArray(1, char(kindByte(v))); }
QByteArray kindEnd(const Value& v) { return QByteArray(1, char(kindEndByte(v))); }

} // namespace cloud::local
