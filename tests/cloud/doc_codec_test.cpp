// The stored form of documents: what is written reads back the same, across
// many documents whose field names repeat, and damaged bytes are refused.
#include "cloud/core/error.h"
#include "cloud/firestore/local/doc_codec.h"

#include <gtest/gtest.h>

#include <cstring>

using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;
using cloud::local::decodeDocument;
using cloud::local::encodeDocument;

namespace {

// Bytes of a stored document built by hand: the format byte, then the map.
struct Bytes {
    QByteArray out = QByteArray(1, char(1));

    Bytes& varint(quint64 v)
    {
        while (v >= 0x80) {
            out += char(quint8(v) | 0x80);
            v >>= 7;
        }
        out += char(v);
        return *this;
    }
    Bytes& name(const char* n)
    {
        varint(std::strlen(n));
        out += n;
        return *this;
    }
    Bytes& integer(qint64 v)
    {
        out += char(3); // the integer tag
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
};

} // namespace

TEST(DocCodec, DocumentsWithManyRepeatedAndDistinctNamesReadBackTheSame)
{
    // More distinct names than documents usually hold, long and non-ASCII
    // ones, names shared by nested maps, and documents read in turn, so that
    // names read before meet other names of the same hash.
    QList<ValueMap> docs;
    for (int d = 0; d < 6; ++d) {
        ValueMap doc;
        for (int i = 0; i < 300; ++i)
            doc.insert(QStringLiteral("field%1").arg((i * 7 + d * 50) % 700), i + d);
        doc.insert(QString(80, QLatin1Char('n')) + QString::number(d), QStringLiteral("long name"));
        doc.insert(QStringLiteral("élève"), QStringLiteral("é"));
        doc.insert(QStringLiteral("nested"), ValueMap{{"field1", d}, {"élève", ValueList{1, "x"}}, {"", true}});
        docs.append(doc);
    }
    for (int round = 0; round < 2; ++round)
        for (const ValueMap& doc : docs)
            EXPECT_EQ(decodeDocument(encodeDocument(doc)), doc);
}

TEST(DocCodec, ANameWrittenTwiceKeepsItsPlaceAndTheLaterValue)
{
    // Forty names set every bit a name can mark, so later names are looked
    // for; "a" comes again last.
    Bytes b;
    b.varint(42).name("a").integer(1);
    ValueMap expected{{"a", 3}};
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = "k" + QByteArray::number(i);
        b.name(n.constData()).integer(i);
        expected.insert(QString::fromLatin1(n), i);
    }
    b.name("a").integer(3);
    const ValueMap decoded = decodeDocument(b.out);
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(decoded.size(), 41);
}

TEST(DocCodec, DamagedBytesAreRefusedAsDataLoss)
{
    const QByteArray whole = encodeDocument({{"a", 1}, {"b", "text"}});
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"unknown format", QByteArray(1, char(9)) + whole.mid(1)},
        {"cut short", whole.left(whole.size() - 2)},
        {"bytes after the end", whole + 'x'},
        // A count far beyond what the bytes can hold.
        {"huge count", Bytes().varint(quint64(1) << 40).name("a").integer(1).out},
        {"name longer than the bytes", Bytes().varint(1).varint(1000).out + "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            decodeDocument(c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const cloud::Error& e) {
            EXPECT_EQ(e.code(), QStringLiteral("data-loss"));
        }
    }
}
