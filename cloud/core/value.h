#pragma once
// Values of stored documents: null, boolean, 64-bit integer, real, text,
// timestamp (seconds + nanoseconds), bytes, reference, list and map (keeps the
// order in which keys were inserted), plus the write-only sentinels of
// FieldValue. Integers and reals are distinct kinds; a missing key is not null.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <concepts>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace cloud {

class Value;
class ValueMap;
using ValueList = QList<Value>;

// A point in time from 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999999999Z.
struct Timestamp {
    qint64 seconds = 0;
    qint32 nanos = 0; // 0 .. 999,999,999

    static constexpr qint64 kMinSeconds = -62135596800LL; // 0001-01-01T00:00:00Z
    static constexpr qint64 kMaxSeconds = 253402300799LL; // 9999-12-31T23:59:59Z

    static Timestamp now();                       // microsecond resolution
    static Timestamp min() { return {kMinSeconds, 0}; }
    static Timestamp max() { return {kMaxSeconds, 999999999}; }
    static Timestamp fromMicros(qint64 usecSinceEpoch);
    static Timestamp fromMillis(qint64 msecSinceEpoch);
    static Timestamp fromDateTime(const QDateTime& dt); // millisecond resolution

    qint64 toMillis() const;   // rounded down
    qint64 toMicros() const;   // rounded down
    QDateTime toDateTime() const; // UTC, millisecond resolution
    bool isValid() const;

    // "2024-05-01T10:20:30.123456789Z" (fraction in groups of three digits, none when zero).
    QString toIsoString() const;
    // Accepts the form above with 0 to 9 fraction digits and "Z" or a "+hh:mm" offset.
    static std::optional<Timestamp> fromIsoString(QStringView text);

    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

// A document reference stored as a value: the document's path ("users/abc").
struct Reference {
    QString path;
    friend bool operator==(const Reference&, const Reference&) = default;
};

// Thrown by the strict accessors (asInt(), asText(), ...) when a value is of another kind.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Sentinel;

class Value {
public:
    enum class Type { Null, Boolean, Integer, Real, Text, Timestamp, Bytes, Reference, List, Map, Sentinel };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_data(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T i) : m_data(qint64(i)) {}
    Value(double d) : m_data(d) {}
    Value(float f) : m_data(double(f)) {}
    Value(const QString& s) : m_data(s) {}
    Value(QString&& s) : m_data(std::move(s)) {}
    Value(const char* utf8) : m_data(QString::fromUtf8(utf8)) {}
    Value(QLatin1StringView s) : m_data(QString(s)) {}
    Value(Timestamp t) : m_data(t) {}
    Value(Reference r) : m_data(std::move(r)) {}
    Value(ValueList list);
    Value(ValueMap map);
    Value(const QStringList& texts); // a list of texts

    static Value bytes(QByteArray data);
    static Value fromDateTime(const QDateTime& dt) { return Timestamp::fromDateTime(dt); }

    Type type() const { return Type(m_data.index()); }
    static const char* typeName(Type t);  // "integer", "real", ...
    const char* typeName() const { return typeName(type()); }

    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isText() const { return type() == Type::Text; }
    bool isTimestamp() const { return type() == Type::Timestamp; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isReference() const { return type() == Type::Reference; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }
    bool isSentinel() const { return type() == Type::Sentinel; }

    // Strict accessors: throw TypeError when the value is of another kind.
    // asDouble() takes an integer or a real; asInt() only an integer.
    bool asBool() const;
    qint64 asInt() const;
    double asDouble() const;
    const QString& asText() const;
    Timestamp asTimestamp() const;
    const QByteArray& asBytes() const;
    const Reference& asReference() const;
    const ValueList& asList() const;
    const ValueMap& asMap() const;
    const Sentinel& asSentinel() const;

    // Lenient helpers for readers that take what is there:
    bool toBool(bool fallback = false) const;            // a boolean, else fallback
    qint64 toInt(qint64 fallback = 0) const;             // a number (reals truncated), else fallback
    double toDouble(double fallback = 0) const;          // a number of either kind, else fallback
    QString toString() const;                            // text as is; other kinds as printed ("40.0", "true", "null")
    QStringList toStringList() const;                    // a list's elements as by toString(); empty if not a list
    ValueList toList() const;                            // the list, or empty
    ValueMap toMap() const;                              // the map, or empty
    Timestamp toTimestamp(Timestamp fallback = {}) const;

    // Mutable access to a list or map (converts a value of another kind to an empty one).
    ValueList& listRef();
    ValueMap& mapRef();

    // Exact equality: same kind and same content (integer 1 != real 1.0;
    // maps equal only with the same keys in the same order). The store's own
    // comparison, where numbers compare by value, is compareValues().
    friend bool operator==(const Value& a, const Value& b);

private:
    using ListPtr = std::shared_ptr<ValueList>;
    using MapPtr = std::shared_ptr<ValueMap>;
    using SentinelPtr = std::shared_ptr<const Sentinel>;
    struct BytesBox { QByteArray data; };
    std::variant<std::monostate, bool, qint64, double, QString, Timestamp, BytesBox, Reference, ListPtr, MapPtr,
                 SentinelPtr>
        m_data;

    friend class FieldValue;
    [[noreturn]] void wrongType(const char* expected) const;
};

// A map of text keys that keeps the order in which keys were first inserted.
class ValueMap {
public:
    using Entry = std::pair<QString, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    const Value* find(const QString& key) const;
    Value* find(const QString& key);
    Value value(const QString& key, const Value& fallback = {}) const;
    // Replaces the value in place, or appends the key at the end.
    void insert(const QString& key, Value value);
    // Appends an entry whose key the map does not hold yet, unchecked (for a
    // reader that knows it); insert() otherwise.
    void append(QString key, Value value) { m_entries.emplace_back(std::move(key), std::move(value)); }
    void reserve(int n) { m_entries.reserve(size_t(n)); }
    bool remove(const QString& key);
    Value& operator[](const QString& key);
    QStringList keys() const;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }

    friend bool operator==(const ValueMap& a, const ValueMap& b) { return a.m_entries == b.m_entries; }

private:
    std::vector<Entry> m_entries;
};

// Write-only markers, resolved by the store when the write is committed.
struct Sentinel {
    enum class Kind { ServerTimestamp, Increment, ArrayUnion, ArrayRemove, Delete };
    Kind kind;
    Value operand;      // Increment: the integer or real to add
    ValueList elements; // ArrayUnion / ArrayRemove
};

class FieldValue {
public:
    static Value serverTimestamp();
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    static Value increment(T by) { return makeIncrement(Value(qint64(by))); }
    static Value increment(double by) { return makeIncrement(Value(by)); }
    static Value arrayUnion(ValueList elements);
    static Value arrayRemove(ValueList elements);
    static Value deleteField();

private:
    static Value makeIncrement(Value by);
    static Value make(Sentinel s);
};

// Printing for test failures and logs.
QString debugString(const Value& v);
void PrintTo(const Value& v, std::ostream* os);
void PrintTo(const ValueMap& m, std::ostream* os);
void PrintTo(const Timestamp& t, std::ostream* os);

} // namespace cloud
