/*
 * Turns a document's fields into a compact byte string and back. The form is a format byte
 * followed by one map; each value is a tag byte and its content, with lengths and counts as
 * varints, and maps and lists nest by recursion. Reader walks the bytes once, checking bounds
 * before each read, and throws on damage instead of returning part of a document. Its maps take
 * their key texts from a per-thread table, which speeds up decoding but does not affect the
 * result.
 */
#include "cloud/firestore/local/doc_codec.h"

#include "cloud/core/error.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace cloud::local {
namespace {

constexpr char kFormat = 1;

// These numbers are stored in documents, so changing the order or inserting a tag in the middle
// would make existing data read back wrongly.
enum Tag : quint8 {
    TNull = 0, TFalse, TTrue, TInt, TReal, TText, TTimestamp, TBytes, TRef, TList, TMap,
};

// Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC 02,
// and values below 128 take one byte.
void putVarint(QByteArray& out, quint64 v)
{
    while (v >= 0x80) {
        out += char(quint8(v) | 0x80);
        v >>= 7;
    }
    out += char(v);
}

// Copies the value in the machine's own byte order and width; raw() must read it back with the
// same type.
template <typename T>
void putRaw(QByteArray& out, T v)
{
    char buf[sizeof(T)];
    std::memcpy(buf, &v, sizeof(T));
    out.append(buf, sizeof(T));
}

void putString(QByteArray& out, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    putVarint(out, quint64(utf8.size()));
    out += utf8;
}

void encodeValue(QByteArray& out, const Value& v);

void encodeMap(QByteArray& out, const ValueMap& m)
{
    // The count goes first because a map has no end mark. With the format byte in front, {a: true}
    // is stored as 01 01 01 61 02: format, one entry, name length 1, "a", TTrue.
    putVarint(out, quint64(m.size()));
    for (const auto& [k, e] : m) {
        putString(out, k);
        encodeValue(out, e);
    }
}

void encodeValue(QByteArray& out, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: out += char(TNull); break;
    case Value::Type::Boolean: out += char(v.asBool() ? TTrue : TFalse); break;
    case Value::Type::Integer: out += char(TInt); putRaw(out, v.asInt()); break;
    case Value::Type::Real: out += char(TReal); putRaw(out, v.asDouble()); break;
    case Value::Type::Text: out += char(TText); putString(out, v.asText()); break;
    case Value::Type::Timestamp: {
        out += char(TTimestamp);
        putRaw(out, v.asTimestamp().seconds);
        putRaw(out, v.asTimestamp().nanos);
        break;
    }
    case Value::Type::Bytes:
        out += char(TBytes);
        putVarint(out, quint64(v.asBytes().size()));
        out += v.asBytes();
        break;
    case Value::Type::Reference: out += char(TRef); putString(out, v.asReference().path); break;
    case Value::Type::List:
        out += char(TList);
        putVarint(out, quint64(v.asList().size()));
        for (const Value& e : v.asList())
            encodeValue(out, e);
        break;
    case Value::Type::Map: out += char(TMap); encodeMap(out, v.asMap()); break;
    case Value::Type::Sentinel:
        // Transforms have to be resolved into plain values before a document is encoded.
        throw storeError(QStringLiteral("internal"), QStringLiteral("A field transform cannot be stored."));
    }
}

// The field names of stored documents repeat from one document to the next:
// the texts of the names last read are kept, so a name read again shares its
// text instead of allocating and converting it anew. A small table per thread,
// by the hash of the name's bytes; a name that meets another's slot replaces it.
class FieldNames {
public:
    static constexpr qsizetype kLongest = 64;

    QString text(QByteArrayView utf8, size_t hash)
    {
        // Long names bypass the table, which bounds the memory each thread keeps.
        if (utf8.size() > kLongest)
            return QString::fromUtf8(utf8);
        Slot& slot = m_slots[hash % kSlots];
        // The bytes are compared, not just the hash, so two names sharing a slot never get each
        // other's text. An untouched slot matches the empty name and rightly yields an empty text.
        if (slot.utf8 != utf8) {
            slot.utf8 = utf8.toByteArray();
            slot.text = QString::fromUtf8(utf8);
        }
        return slot.text;
    }

private:
    static constexpr size_t kSlots = 256;
    struct Slot {
        QByteArray utf8;
        QString text;
    };
    Slot m_slots[kSlots];
};

FieldNames& fieldNames()
{
    // One table per thread needs no lock, and it outlives the single Reader, so names are shared
    // across documents.
    thread_local FieldNames names;
    return names;
}

class Reader {
public:
    explicit Reader(const QByteArray& b) : m_p(b.constData()), m_end(b.constData() + b.size()) {}

    [[noreturn]] static void corrupt()
    {
        throw storeError(QStringLiteral("data-loss"), QStringLiteral("A stored document is damaged."));
    }

    quint8 byte()
    {
        if (m_p >= m_end)
            corrupt();
        return quint8(*m_p++);
    }

    quint64 varint()
    {
        quint64 v = 0;
        // Ten bytes are enough for 64 bits; if the tenth still announces another, the data is
        // damaged.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        corrupt();
    }

    template <typename T>
    T raw()
    {
        if (m_end - m_p < qsizetype(sizeof(T)))
            corrupt();
        T v;
        std::memcpy(&v, m_p, sizeof(T));
        m_p += sizeof(T);
        return v;
    }

    const char* take(quint64 n)
    {
        // Compared as a count of the bytes left, since adding a huge damaged length to the pointer
        // could overflow. Callers may narrow n to qsizetype once this has passed.
        if (quint64(m_end - m_p) < n)
            corrupt();
        const char* p = m_p;
        m_p += n;
        return p;
    }

    QString string()
    {
        const quint64 n = varint();
        const char* p = take(n);
        return QString::fromUtf8(p, qsizetype(n));
    }

    ValueMap map(int depth)
    {
        // Limits the recursion, so damaged bytes cannot exhaust the stack. The document itself is
        // depth 0, and each map or list inside goes one deeper.
        if (depth > 100)
            corrupt();
        const quint64 n = varint();
        ValueMap m;
        m.reserve(int(std::min<quint64>(n, quint64(m_end - m_p) / 2))); // an entry takes two bytes at least
        FieldNames& names = fieldNames();
        // Bits of the names' hashes met so far: a name whose bit is clear is
        // new to this map and is appended without a search; one whose bit is
        // set may repeat an earlier name, and the later value replaces it.
        quint64 seen[2] = {0, 0};
        for (quint64 i = 0; i < n; ++i) {
            const quint64 size = varint();
            const QByteArrayView utf8(take(size), qsizetype(size));
            const size_t hash = qHash(utf8);
            // The key is held as its own QString before the value is read, because a nested map
            // uses the same table and may replace the slot.
            QString key = names.text(utf8, hash);
            Value v = value(depth + 1);
            // Seven bits of the hash choose one of 128 marks. Equal names have equal hashes, so a
            // repeat always finds its bit set; a chance collision costs only the search in
            // insert().
            quint64& word = seen[(hash >> 6) & 1];
            const quint64 bit = quint64(1) << (hash & 63);
            if (word & bit) {
                m.insert(key, std::move(v));
            } else {
                word |= bit;
                m.append(std::move(key), std::move(v));
            }
        }
        return m;
    }

    Value value(int depth)
    {
        switch (byte()) {
        case TNull: return Value();
        case TFalse: return false;
        case TTrue: return true;
        case TInt: return raw<qint64>();
        case TReal: return raw<double>();
        case TText: return string();
        case TTimestamp: {
            // Read in a statement of its own to keep the stored order: eight bytes of seconds,
            // then four of nanoseconds.
            const qint64 s = raw<qint64>();
            return Timestamp{s, raw<qint32>()};
        }
        case TBytes: {
            const quint64 n = varint();
            const char* p = take(n);
            return Value::bytes(QByteArray(p, qsizetype(n)));
        }
        case TRef: return Reference{string()};
        case TList: {
            if (depth > 100)
                corrupt();
            const quint64 n = varint();
            ValueList list;
            // The count is not yet proven, so the reservation is capped at 65,536; a longer list
            // grows as it is read, and a false count runs into the end of the bytes.
            list.reserve(qsizetype(std::min<quint64>(n, 1 << 16)));
            for (quint64 i = 0; i < n; ++i)
                list.append(value(depth + 1));
            return list;
        }
        case TMap: return map(depth);
        default: corrupt();
        }
    }

    bool atEnd() const { return m_p == m_end; }

private:
    const char* m_p;
    const char* m_end;
};

} // namespace

QByteArray encodeDocument(const ValueMap& data)
{
    QByteArray out;
    out.reserve(256);
    out += kFormat;
    encodeMap(out, data);
    return out;
}

ValueMap decodeDocument(const QByteArray& bytes)
{
    Reader r(bytes);
    // Empty input fails here too, as byte() throws when nothing is left.
    if (r.byte() != quint8(kFormat))
        Reader::corrupt();
    ValueMap m = r.map(0);
    // Bytes left over after the map mean the input is not one whole document.
    if (!r.atEnd())
        Reader::corrupt();
    return m;
}

} // namespace cloud::local
