/*
 * Unpacks WOFF data into a plain font and rewrites the names inside a plain font, all in memory.
 * Both public functions turn their input into a flavor and a list of tables, which buildSfnt lays
 * out again: sfntFromWoff fills the list by unpacking, withFamilyName through readSfnt. An input
 * that fails a check gives an empty array, and withFamilyName answers an empty array with another,
 * so a caller can chain the two and test the last result.
 */
#include "toolkit/font_data.h"

#include <QList>
#include <QtEndian>
#include <algorithm>
#include <tuple>

namespace toolkit {
namespace {

// Checks no bounds: the caller must know that four bytes from `at` on lie inside `data`. The
// address need not be aligned.
quint32 read32(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

quint16 read16(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

// Pads by the size of the whole array. Table data in a font file ends up aligned because the
// 12-byte header and the 16-byte records before it are multiples of four themselves.
void padTo4(QByteArray& out)
{
    while (out.size() % 4)
        out.append('\0');
}

// Table checksum as the font format defines it: the sum of big-endian 32-bit words.
quint32 checksum(const QByteArray& table)
{
    // Padding a copy leaves the table at its true length, which the directory records. Without it,
    // a size that is no multiple of four would make the last read run past the end.
    QByteArray padded = table;
    padTo4(padded);
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += read32(padded, i);
    return sum;
}

// One unpacked, unpadded table. The checksum is carried over from the source file, so code that
// changes `data` must set it anew.
struct Table {
    quint32 tag = 0;
    quint32 checksum = 0;
    QByteArray data;
};

// Puts the first character in the highest byte, so that a tag equals what read32 gets from a file:
// "name" is 0x6E616D65. The quint8 casts keep a negative char from spreading its sign over the
// other bytes.
constexpr quint32 tagOf(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8)
        | quint32(quint8(s[3]));
}

QByteArray buildSfnt(quint32 flavor, QList<Table> tables)
{
    // Readers may search the directory by halves, which needs ascending tags. The data below
    // follows the same order, so the offsets match.
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const quint16 count = quint16(tables.size());
    quint16 entrySelector = 0;
    // Finds the largest power of two within the table count. Ten tables give entrySelector 3,
    // searchRange 8 * 16 = 128 and a remainder of 160 - 128 = 32.
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const quint16 searchRange = quint16((1u << entrySelector) * 16);

    QByteArray out;
    put32(out, flavor);
    put16(out, count);
    put16(out, searchRange);
    put16(out, entrySelector);
    put16(out, quint16(count * 16 - searchRange));
    quint32 offset = 12 + 16u * count;
    for (const Table& t : tables) {
        put32(out, t.tag);
        put32(out, t.checksum);
        put32(out, offset);
        put32(out, quint32(t.data.size()));
        // Must round as padTo4 does below: a 5-byte table moves the next offset by 8, while its
        // recorded length stays 5.
        offset += quint32((t.data.size() + 3) & ~qsizetype(3));
    }
    for (const Table& t : tables) {
        out.append(t.data);
        padTo4(out);
    }
    return out;
}

// Reads the tables of a plain font file; empty when it is malformed.
bool readSfnt(const QByteArray& sfnt, quint32* flavor, QList<Table>* tables)
{
    if (sfnt.size() < 12)
        return false;
    *flavor = read32(sfnt, 0);
    const quint16 count = read16(sfnt, 4);
    if (sfnt.size() < 12 + 16 * qsizetype(count))
        return false;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype rec = 12 + 16 * qsizetype(i);
        const quint32 offset = read32(sfnt, rec + 8);
        const quint32 length = read32(sfnt, rec + 12);
        if (qsizetype(offset) + qsizetype(length) > sfnt.size())
            return false;
        // Tables read before a bad record stay in the list, so the caller may use it only after a
        // true result.
        tables->append(Table{read32(sfnt, rec), read32(sfnt, rec + 4), sfnt.mid(offset, length)});
    }
    return true;
}

// A name table keeping the records of `old` whose ids are not among `names`,
// plus `names` as Windows (Unicode, US English) records. The WWS and variation
// names, which could still carry the old family, are dropped.
QByteArray rebuildNames(const QByteArray& old, const QList<std::pair<quint16, QString>>& names)
{
    struct Record {
        quint16 platform, encoding, language, nameId;
        QByteArray text;
    };
    QList<Record> records;
    if (old.size() < 6)
        return {};
    const quint16 count = read16(old, 2);
    const quint16 storage = read16(old, 4);
    if (old.size() < 6 + 12 * qsizetype(count) || storage > old.size())
        return {};
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype rec = 6 + 12 * qsizetype(i);
        Record r{read16(old, rec), read16(old, rec + 2), read16(old, rec + 4), read16(old, rec + 6), {}};
        const quint16 length = read16(old, rec + 8);
        const quint16 offset = read16(old, rec + 10);
        if (qsizetype(storage) + offset + length > old.size())
            return {};
        // Language-tag records (format 1) are dropped with the tags themselves.
        if (r.language >= 0x8000)
            continue;
        // A replaced id goes for all platforms and languages, so no translated old family name
        // stays beside the new one.
        const bool replaced = r.nameId == 21 || r.nameId == 22 || r.nameId == 25
            || std::any_of(names.begin(), names.end(), [&](const auto& n) { return n.first == r.nameId; });
        if (replaced)
            continue;
        r.text = old.mid(storage + offset, length);
        records.append(r);
    }
    for (const auto& [nameId, text] : names) {
        Record r{3, 1, 0x0409, nameId, {}};
        // Writes UTF-16 code units, high byte first; a character outside the basic plane comes out
        // as its two surrogates.
        for (QChar c : text)
            put16(r.text, c.unicode());
        records.append(r);
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.platform, a.encoding, a.language, a.nameId)
            < std::tie(b.platform, b.encoding, b.language, b.nameId);
    });

    QByteArray out;
    QByteArray strings;
    put16(out, 0);
    put16(out, quint16(records.size()));
    // The strings start right behind the records: with 3 records at 6 + 36 = 42.
    put16(out, quint16(6 + 12 * records.size()));
    for (const Record& r : records) {
        // Lengths and offsets are 16-bit fields, so the strings together must stay within 65535
        // bytes or the casts below would cut them.
        if (strings.size() + r.text.size() > 0xFFFF)
            return {};
        put16(out, r.platform);
        put16(out, r.encoding);
        put16(out, r.language);
        put16(out, r.nameId);
        put16(out, quint16(r.text.size()));
        put16(out, quint16(strings.size()));
        strings.append(r.text);
    }
    return out + strings;
}

} // namespace

QByteArray sfntFromWoff(const QByteArray& woff)
{
    constexpr qsizetype headerSize = 44;
    constexpr qsizetype entrySize = 20;
    if (woff.size() < headerSize || read32(woff, 0) != tagOf("wOFF"))
        return {};
    const quint32 flavor = read32(woff, 4);
    const quint16 count = read16(woff, 12);
    // At least one table is required, since the search fields in buildSfnt are worked out for a
    // count above zero.
    if (count == 0 || woff.size() < headerSize + entrySize * qsizetype(count))
        return {};
    QList<Table> tables;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype entry = headerSize + entrySize * qsizetype(i);
        const quint32 tag = read32(woff, entry);
        const quint32 offset = read32(woff, entry + 4);
        const quint32 compLength = read32(woff, entry + 8);
        const quint32 origLength = read32(woff, entry + 12);
        const quint32 origChecksum = read32(woff, entry + 16);
        if (qsizetype(offset) + qsizetype(compLength) > woff.size() || compLength > origLength)
            return {};
        QByteArray data;
        // Equal lengths mean that the table was stored uncompressed.
        if (compLength == origLength) {
            data = woff.mid(offset, compLength);
        } else {
            // zlib stream; qUncompress wants the expected size in front.
            QByteArray packed;
            put32(packed, origLength);
            packed.append(woff.constData() + offset, compLength);
            data = qUncompress(packed);
            // qUncompress returns an empty array on failure. As origLength is above zero here,
            // this comparison catches that as well as a wrong size.
            if (data.size() != qsizetype(origLength))
                return {};
        }
        // WOFF records the checksum of the unpacked table, so it can be passed on unchanged.
        tables.append(Table{tag, origChecksum, data});
    }
    return buildSfnt(flavor, tables);
}

QByteArray withFamilyName(const QByteArray& sfnt, const QString& family, const QString& style)
{
    quint32 flavor = 0;
    QList<Table> tables;
    if (!readSfnt(sfnt, &flavor, &tables))
        return {};
    auto name = std::find_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == tagOf("name"); });
    if (name == tables.end())
        return {};
    // PostScript names may not contain spaces: "Rubik Arabic" in "Bold" becomes
    // "RubikArabic-Bold", while the full name is "Rubik Arabic Bold".
    QString postScript = family + QLatin1Char('-') + style;
    postScript.remove(QLatin1Char(' '));
    const QString full = style == QLatin1String("Regular") ? family : family + QLatin1Char(' ') + style;
    // 1 family, 2 style, 4 full name, 6 PostScript name, 16/17 typographic family
    // and style: all of them, or the font database may still read the old family.
    const QByteArray names = rebuildNames(name->data, {{1, family},
                                                       {2, style},
                                                       {4, full},
                                                       {6, postScript},
                                                       {16, family},
                                                       {17, style}});
    if (names.isEmpty())
        return {};
    name->data = names;
    name->checksum = checksum(names);
    return buildSfnt(flavor, tables);
}

} // namespace toolkit
