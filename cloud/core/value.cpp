/*
 * Implements the dynamic values of the store: timestamps, a tagged value type, an ordered map, and
 * markers for field changes. Lists, maps and markers sit behind shared pointers, so copying a
 * Value is cheap, and listRef and mapRef make a private copy before handing out write access. The
 * as... accessors throw on a wrong type, while the to... accessors fall back. Timestamps keep
 * nanos non-negative, which the conversions and the printing rely on.
 */
#include "cloud/core/value.h"

#include "cloud/core/text_format.h"

#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <ostream>

namespace cloud {

// ---- Timestamp -------------------------------------------------------------

namespace {

// C++ division truncates towards zero; this rounds down, so -1 divided by 1000 gives -1 and leaves
// a remainder of 999 for the caller.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last. January and February therefore
    // belong to the year before.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days; the shift by 399 rounds negative years
    // down.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01. That date gives year 1969,
    // era 4 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    return era * 146097 + qint64(doe) - 719468;
}

// The exact inverse of daysFromCivil, so the two must be changed together. Day 0 gives doe 135080,
// yoe 369, doy 306 and mp 10, which is 1 January of 1969 + 1.
void civilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days passed so far, so that a plain division by 365 gives the year within
    // the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

} // namespace

Timestamp Timestamp::now()
{
    using namespace std::chrono;
    return fromMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

Timestamp Timestamp::fromMicros(qint64 us)
{
    // Rounding down keeps nanos non-negative before 1970: -1 microsecond becomes second -1 with
    // 999999000 nanoseconds.
    const qint64 s = floorDiv(us, 1000000);
    return {s, qint32((us - s * 1000000) * 1000)};
}

Timestamp Timestamp::fromMillis(qint64 ms)
{
    const qint64 s = floorDiv(ms, 1000);
    return {s, qint32((ms - s * 1000) * 1000000)};
}

Timestamp Timestamp::fromDateTime(const QDateTime& dt)
{
    return fromMillis(dt.toMSecsSinceEpoch());
}

// Finer digits are dropped. As nanos is not negative this rounds down, so second -1 with 999999000
// nanoseconds gives -1 millisecond.
qint64 Timestamp::toMillis() const { return seconds * 1000 + nanos / 1000000; }
qint64 Timestamp::toMicros() const { return seconds * 1000000 + nanos / 1000; }

QDateTime Timestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(toMillis(), Qt::UTC);
}

bool Timestamp::isValid() const
{
    return seconds >= kMinSeconds && seconds <= kMaxSeconds && nanos >= 0 && nanos <= 999999999;
}

QString Timestamp::toIsoString() const
{
    // Rounding down puts times before 1970 on the right day: second -1 is day -1 and second 86399,
    // printed as 1969-12-31T23:59:59Z.
    const qint64 days = floorDiv(seconds, 86400);
    const qint64 secOfDay = seconds - days * 86400;
    qint64 y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    QString out = QString::asprintf("%04lld-%02u-%02uT%02d:%02d:%02d", (long long)y, m, d, int(secOfDay / 3600),
                                    int(secOfDay / 60 % 60), int(secOfDay % 60));
    if (nanos != 0) {
        QString frac = QString::asprintf("%09d", nanos);
        // The fraction shrinks in groups of three, to 3, 6 or 9 digits: 120000000 prints as .120
        // and 5000 as .000005. The loop ends because nanos is not zero.
        while (frac.endsWith(QLatin1String("000")))
            frac.chop(3);
        out += QLatin1Char('.') + frac;
    }
    return out + QLatin1Char('Z');
}

// Parses strictly by position and returns no value for any deviation. The zone, Z or an offset, is
// required, and the separator may be T, t or a space.
std::optional<Timestamp> Timestamp::fromIsoString(QStringView t)
{
    auto digits = [&](qsizetype pos, int n, int& out) {
        if (pos + n > t.size())
            return false;
        out = 0;
        for (int i = 0; i < n; ++i) {
            const QChar c = t[pos + i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            out = out * 10 + (c.unicode() - '0');
        }
        return true;
    };
    // False beyond the end of the text, so a text cut short fails the match without a separate
    // length check.
    auto at = [&](qsizetype pos, char c) { return pos < t.size() && t[pos] == QLatin1Char(c); };
    int y, mo, d, h, mi, s;
    if (!digits(0, 4, y) || !at(4, '-') || !digits(5, 2, mo) || !at(7, '-') || !digits(8, 2, d)
        || !(at(10, 'T') || at(10, 't') || at(10, ' ')) || !digits(11, 2, h) || !at(13, ':') || !digits(14, 2, mi)
        || !at(16, ':') || !digits(17, 2, s))
        return std::nullopt;
    qsizetype pos = 19;
    qint32 nanos = 0;
    if (at(pos, '.')) {
        ++pos;
        int n = 0;
        while (pos < t.size() && t[pos].isDigit() && n < 9) {
            nanos = nanos * 10 + (t[pos].unicode() - '0');
            ++pos;
            ++n;
        }
        // Rejects a point without digits, and more than nine digits, which could not be kept
        // exactly.
        if (n == 0 || (pos < t.size() && t[pos].isDigit()))
            return std::nullopt;
        // Scales the fraction up to nanoseconds: ".12" is read as 12 and multiplied by ten seven
        // times, giving 120000000.
        for (; n < 9; ++n)
            nanos *= 10;
    }
    qint64 offset = 0;
    if (at(pos, 'Z') || at(pos, 'z')) {
        ++pos;
    } else if (at(pos, '+') || at(pos, '-')) {
        const bool neg = at(pos, '-');
        int oh, om;
        if (!digits(pos + 1, 2, oh) || !at(pos + 3, ':') || !digits(pos + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // The offset is subtracted further down to reach UTC: 10:00+02:00 has offset 7200 and
        // becomes 08:00Z.
        offset = (oh * 3600 + om * 60) * (neg ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != t.size())
        return std::nullopt;
    // February is listed with 29 days and the leap rule is applied separately, so 2000-02-29
    // passes and 1900-02-29 fails. The month is tested before it is used as an index, and that
    // order must stay.
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23
        || mi > 59 || s > 59)
        return std::nullopt;
    Timestamp ts{daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s - offset, nanos};
    // Checked last because the offset has shifted the time since the fields were checked.
    if (!ts.isValid())
        return std::nullopt;
    return ts;
}

// ---- Value -----------------------------------------------------------------

Value::Value(ValueList list) : m_data(std::make_shared<ValueList>(std::move(list))) {}
// Copies of this Value share the one map until mapRef separates them.
Value::Value(ValueMap map) : m_data(std::make_shared<ValueMap>(std::move(map))) {}

Value::Value(const QStringList& texts)
{
    ValueList list;
    list.reserve(texts.size());
    for (const QString& t : texts)
        list.append(Value(t));
    m_data = std::make_shared<ValueList>(std::move(list));
}

// The box gives raw bytes their own alternative in the variant, apart from text.
Value Value::bytes(QByteArray data)
{
    Value v;
    v.m_data = BytesBox{std::move(data)};
    return v;
}

const char* Value::typeName(Type t)
{
    switch (t) {
    case Type::Null: return "null";
    case Type::Boolean: return "boolean";
    case Type::Integer: return "integer";
    case Type::Real: return "real";
    case Type::Text: return "text";
    case Type::Timestamp: return "timestamp";
    case Type::Bytes: return "bytes";
    case Type::Reference: return "reference";
    case Type::List: return "list";
    case Type::Map: return "map";
    case Type::Sentinel: return "field transform";
    }
    return "?";
}

// Always throws, so the accessors can read the variant directly after their type check.
void Value::wrongType(const char* expected) const
{
    throw TypeError(std::string("expected ") + expected + ", found " + typeName());
}

bool Value::asBool() const
{
    if (!isBool())
        wrongType("boolean");
    return std::get<bool>(m_data);
}

qint64 Value::asInt() const
{
    if (!isInteger())
        wrongType("integer");
    return std::get<qint64>(m_data);
}

double Value::asDouble() const
{
    // Integers are accepted as numbers here, whereas asInt does not accept a real, since that
    // could lose the fraction.
    if (isInteger())
        return double(std::get<qint64>(m_data));
    if (!isReal())
        wrongType("number");
    return std::get<double>(m_data);
}

// The reference points into this Value, so it must not be used after the Value is changed or
// destroyed.
const QString& Value::asText() const
{
    if (!isText())
        wrongType("text");
    return std::get<QString>(m_data);
}

Timestamp Value::asTimestamp() const
{
    if (!isTimestamp())
        wrongType("timestamp");
    return std::get<Timestamp>(m_data);
}

const QByteArray& Value::asBytes() const
{
    if (!isBytes())
        wrongType("bytes");
    return std::get<BytesBox>(m_data).data;
}

const Reference& Value::asReference() const
{
    if (!isReference())
        wrongType("reference");
    return std::get<Reference>(m_data);
}

const ValueList& Value::asList() const
{
    if (!isList())
        wrongType("list");
    return *std::get<ListPtr>(m_data);
}

const ValueMap& Value::asMap() const
{
    if (!isMap())
        wrongType("map");
    return *std::get<MapPtr>(m_data);
}

const Sentinel& Value::asSentinel() const
{
    if (!isSentinel())
        wrongType("field transform");
    return *std::get<SentinelPtr>(m_data);
}

// Nothing is converted: the text "true" and the integer 1 both give the fallback.
bool Value::toBool(bool fallback) const { return isBool() ? std::get<bool>(m_data) : fallback; }

// Reals lose their fraction towards zero, 2.9 giving 2 and -2.9 giving -2. NaN gives the fallback.
qint64 Value::toInt(qint64 fallback) const
{
    if (isInteger())
        return std::get<qint64>(m_data);
    if (isReal()) {
        const double d = std::get<double>(m_data);
        if (std::isnan(d))
            return fallback;
        // Converting a double outside the range of qint64 is undefined, so it is clamped first.
        // The constant is 2 to the power 63, one more than the largest qint64.
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    return fallback;
}

double Value::toDouble(double fallback) const { return isNumber() ? asDouble() : fallback; }

// Gives readable text, not a form to parse back: texts are unquoted even inside lists, so the text
// "1" and the integer 1 look alike. debugString keeps them apart.
QString Value::toString() const
{
    switch (type()) {
    case Type::Text: return std::get<QString>(m_data);
    case Type::Null: return QStringLiteral("null");
    case Type::Boolean: return std::get<bool>(m_data) ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer: return QString::number(std::get<qint64>(m_data));
    case Type::Real: return formatReal(std::get<double>(m_data));
    case Type::Timestamp: {
        const Timestamp t = std::get<Timestamp>(m_data);
        return QStringLiteral("Timestamp(seconds=%1, nanoseconds=%2)").arg(t.seconds).arg(t.nanos);
    }
    case Type::Bytes: return QString::fromLatin1(std::get<BytesBox>(m_data).data.toBase64());
    case Type::Reference: return std::get<Reference>(m_data).path;
    case Type::List: {
        QStringList parts;
        for (const Value& v : *std::get<ListPtr>(m_data))
            parts << v.toString();
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map: {
        QStringList parts;
        for (const auto& [k, v] : *std::get<MapPtr>(m_data))
            parts << k + QStringLiteral(": ") + v.toString();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Type::Sentinel: return QStringLiteral("FieldValue");
    }
    return {};
}

// A null element becomes the text "null", and a value that is not a list gives an empty result.
QStringList Value::toStringList() const
{
    QStringList out;
    if (isList())
        for (const Value& v : *std::get<ListPtr>(m_data))
            out << v.toString();
    return out;
}

// Returns a copy, so changing it leaves this Value as it was; use listRef to edit in place.
ValueList Value::toList() const { return isList() ? *std::get<ListPtr>(m_data) : ValueList{}; }
ValueMap Value::toMap() const { return isMap() ? *std::get<MapPtr>(m_data) : ValueMap{}; }
Timestamp Value::toTimestamp(Timestamp fallback) const { return isTimestamp() ? std::get<Timestamp>(m_data) : fallback; }

// Gives write access and turns any other type into an empty list, discarding what was there. Fetch
// the reference again after copying the Value, because a write through an old one would show in
// both copies.
ValueList& Value::listRef()
{
    if (!isList())
        m_data = std::make_shared<ValueList>();
    auto& p = std::get<ListPtr>(m_data);
    // Copies the list only when another Value shares it. Nested lists and maps stay shared and
    // separate when their own listRef or mapRef is called.
    if (p.use_count() > 1)
        p = std::make_shared<ValueList>(*p);
    return *p;
}

ValueMap& Value::mapRef()
{
    if (!isMap())
        m_data = std::make_shared<ValueMap>();
    auto& p = std::get<MapPtr>(m_data);
    if (p.use_count() > 1)
        p = std::make_shared<ValueMap>(*p);
    return *p;
}

bool operator==(const Value& a, const Value& b)
{
    // Types must match exactly, so the integer 1 and the real 1.0 are different.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Type::Null: return true;
    case Value::Type::Boolean: return a.asBool() == b.asBool();
    case Value::Type::Integer: return a.asInt() == b.asInt();
    case Value::Type::Real: {
        const double x = std::get<double>(a.m_data), y = std::get<double>(b.m_data);
        // Differs from plain double comparison: NaN equals NaN, and 0.0 differs from -0.0, so
        // equality follows the stored value.
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && std::isnan(y);
        return x == y && std::signbit(x) == std::signbit(y);
    }
    case Value::Type::Text: return a.asText() == b.asText();
    case Value::Type::Timestamp: return a.asTimestamp() == b.asTimestamp();
    case Value::Type::Bytes: return a.asBytes() == b.asBytes();
    case Value::Type::Reference: return a.asReference() == b.asReference();
    case Value::Type::List: return a.asList() == b.asList();
    case Value::Type::Map: return a.asMap() == b.asMap();
    case Value::Type::Sentinel: {
        // Markers are compared by content, so two made by separate calls can be equal.
        const Sentinel &x = a.asSentinel(), &y = b.asSentinel();
        return x.kind == y.kind && x.operand == y.operand && x.elements == y.elements;
    }
    }
    return false;
}

// ---- ValueMap --------------------------------------------------------------

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    // Going through insert keeps keys unique: a repeated key takes the later value but stays at
    // its first place.
    for (const Entry& e : entries)
        insert(e.first, e.second);
}

// Searches entry by entry, so the cost grows with the map. The pointer leads into the entries and
// should not be kept across an insert or remove.
const Value* ValueMap::find(const QString& key) const
{
    for (const Entry& e : m_entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

Value* ValueMap::find(const QString& key)
{
    for (Entry& e : m_entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

Value ValueMap::value(const QString& key, const Value& fallback) const
{
    // The fallback is for absent keys; a key stored with null gives null.
    const Value* v = find(key);
    return v ? *v : fallback;
}

void ValueMap::insert(const QString& key, Value value)
{
    // An existing key keeps its position and a new one goes to the end, so entries stay in the
    // order they were first added.
    if (Value* v = find(key))
        *v = std::move(value);
    else
        m_entries.emplace_back(key, std::move(value));
}

bool ValueMap::remove(const QString& key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            // Stops at once, as keys are unique and the erase may have invalidated the iterator.
            return true;
        }
    }
    return false;
}

// A missing key is added with a default Value, so even a read through this operator can grow the
// map. Use find or value to look without changing it.
Value& ValueMap::operator[](const QString& key)
{
    if (Value* v = find(key))
        return *v;
    m_entries.emplace_back(key, Value());
    return m_entries.back().second;
}

QStringList ValueMap::keys() const
{
    QStringList out;
    out.reserve(size());
    for (const Entry& e : m_entries)
        out << e.first;
    return out;
}

// ---- FieldValue ------------------------------------------------------------

Value FieldValue::make(Sentinel s)
{
    // The marker is held as const, so copies can share it without ever needing a private one.
    Value v;
    v.m_data = std::make_shared<const Sentinel>(std::move(s));
    return v;
}

// These calls change no data; they only describe a change. The braces fill kind, operand and
// elements in that order, leaving unused parts empty.
Value FieldValue::serverTimestamp() { return make({Sentinel::Kind::ServerTimestamp, {}, {}}); }
Value FieldValue::makeIncrement(Value by) { return make({Sentinel::Kind::Increment, std::move(by), {}}); }
Value FieldValue::arrayUnion(ValueList e) { return make({Sentinel::Kind::ArrayUnion, {}, std::move(e)}); }
Value FieldValue::arrayRemove(ValueList e) { return make({Sentinel::Kind::ArrayRemove, {}, std::move(e)}); }
Value FieldValue::deleteField() { return make({Sentinel::Kind::Delete, {}, {}}); }

// ---- printing --------------------------------------------------------------

QString debugString(const Value& v)
{
    // Makes types visible, unlike toString: the integer 1 prints as 1, the real as 1.0r and the
    // text as "1" in quotes.
    switch (v.type()) {
    case Value::Type::Text: return QLatin1Char('"') + v.asText() + QLatin1Char('"');
    case Value::Type::Real: return formatReal(v.asDouble()) + QLatin1Char('r');
    case Value::Type::Timestamp: return QStringLiteral("ts(") + v.asTimestamp().toIsoString() + QLatin1Char(')');
    case Value::Type::Bytes: return QStringLiteral("bytes(") + QString::fromLatin1(v.asBytes().toHex()) + QLatin1Char(')');
    case Value::Type::Reference: return QStringLiteral("ref(") + v.asReference().path + QLatin1Char(')');
    case Value::Type::List: {
        QStringList parts;
        for (const Value& e : v.asList())
            parts << debugString(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Value::Type::Map: {
        QStringList parts;
        for (const auto& [k, e] : v.asMap())
            parts << k + QStringLiteral(": ") + debugString(e);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Value::Type::Sentinel: {
        const Sentinel& s = v.asSentinel();
        // Indexed by the number of the kind, so the names must stay in the order of
        // Sentinel::Kind.
        static const char* names[] = {"serverTimestamp", "increment", "arrayUnion", "arrayRemove", "deleteField"};
        QString out = QString::fromLatin1(names[int(s.kind)]) + QLatin1Char('(');
        // An increment prints its operand, as in increment(5), and the array kinds print their
        // list, as in arrayUnion([1, 2]). Empty elements leave the brackets empty.
        if (s.kind == Sentinel::Kind::Increment)
            out += debugString(s.operand);
        else if (!s.elements.isEmpty())
            out += debugString(Value(s.elements));
        return out + QLatin1Char(')');
    }
    default: return v.toString();
    }
}

// GoogleTest finds PrintTo by argument type and uses it to show values in failed checks.
void PrintTo(const Value& v, std::ostream* os) { *os << debugString(v).toStdString(); }
void PrintTo(const ValueMap& m, std::ostream* os) { *os << debugString(Value(m)).toStdString(); }
void PrintTo(const Timestamp& t, std::ostream* os) { *os << t.toIsoString().toStdString(); }

} // namespace cloud
