/*
 * Checks the bundled Rubik fonts by shaping real text and looking at the glyphs that come out, not
 * just at the family names asked for. shape() reports which font supplied each run, which reveals
 * fallback from the Latin to the Arabic family. The last test feeds damaged copies of a bundled
 * file to the WOFF unpacker and the renaming step, both of which must answer with empty bytes.
 */
#include "toolkit/font_data.h"
#include "toolkit/fonts.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct ShapedRun {
    QString family;
    QString style;
    QList<quint32> glyphs;
};

// Lays the text out on one line and returns a run for each stretch of glyphs. The font is read
// from the run itself, so it is the one really used after fallback, which may differ from the font
// passed in.
QList<ShapedRun> shape(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<ShapedRun> runs;
    for (const QGlyphRun& run : layout.glyphRuns())
        runs.append(ShapedRun{run.rawFont().familyName(), run.rawFont().styleName(), run.glyphIndexes()});
    return runs;
}

QByteArray bundledWoff(const char* name)
{
    toolkit::loadFonts();   // registers the resources
    QFile f(QStringLiteral(":/fonts/rubik/") + QLatin1String(name));
    // A file that cannot be opened gives empty bytes, which the caller must check for.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Fonts, RubikLoadsInThreeWeightsWithItsArabicLetters)
{
    ASSERT_TRUE(toolkit::loadFonts());
    EXPECT_EQ(toolkit::rubikFamily(), "Rubik");
    EXPECT_EQ(toolkit::rubikArabicFamily(), "Rubik Arabic");
    const struct {
        QFont::Weight weight;
        const char* style;
    } cases[] = {{QFont::Normal, "Regular"}, {QFont::Medium, "Medium"}, {QFont::Bold, "Bold"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Latin and Arabic letters stand in one string, so a single layout must draw on both
        // families at the same weight.
        const QList<ShapedRun> runs = shape(QString::fromUtf8("Login تسجيل الدخول"), toolkit::rubikFont(20, c.weight));
        QStringList families;
        for (const ShapedRun& r : runs) {
            families << r.family;
            EXPECT_EQ(r.style, c.style) << r.family.toStdString();
            // Glyph index 0 is the font's "missing glyph" entry.
            EXPECT_FALSE(r.glyphs.contains(0u)) << "a letter without a glyph in " << r.family.toStdString();
        }
        EXPECT_TRUE(families.contains("Rubik")) << families.join(",").toStdString();
        EXPECT_TRUE(families.contains("Rubik Arabic")) << families.join(",").toStdString();
    }
    // Text in the default font takes Rubik's Arabic letters too.
    const QList<ShapedRun> runs = shape(QString::fromUtf8("تسجيل"), QApplication::font());
    // A single run means that one font covered the whole word.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].family, "Rubik Arabic");
}

TEST(Fonts, ArabicIsShapedAndRunsRightToLeft)
{
    ASSERT_TRUE(toolkit::loadFonts());
    const QFont fonts[] = {toolkit::rubikFont(20), QApplication::font()};
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.families().join(",").toStdString());
        // One letter alone and at the start, middle and end of a word takes four forms.
        const QString beh = QString::fromUtf8("ب");
        // value(0) yields an empty run when shaping gave none, so the size check below fails
        // cleanly instead of reading past the list.
        QList<quint32> forms = shape(beh, font).value(0).glyphs;
        // The lone letter gives 1 glyph and the three joined ones give 3, so 4 different indexes
        // are expected.
        forms += shape(beh + beh + beh, font).value(0).glyphs;
        ASSERT_EQ(forms.size(), 4);
        EXPECT_EQ(QSet<quint32>(forms.begin(), forms.end()).size(), 4) << "contextual forms were not applied";

        const QString word = QString::fromUtf8("كلمة");
        QTextLayout layout(word, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        // Position 0 is before the first letter and position 4 after the last; in right-to-left
        // text the first has the larger x.
        EXPECT_GT(line.cursorToX(0), line.cursorToX(int(word.size()))) << "the first letter is not on the right";
    }
}

TEST(Fonts, MalformedFontFilesAreRejected)
{
    const QByteArray woff = bundledWoff("rubik-latin-400-normal.woff");
    ASSERT_FALSE(woff.isEmpty());
    const QByteArray sfnt = toolkit::sfntFromWoff(woff);
    ASSERT_FALSE(sfnt.isEmpty());
    const QByteArray renamed = toolkit::withFamilyName(sfnt, "Test Family", "Bold");
    const QRawFont raw(renamed, 12);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), "Test Family");
    EXPECT_EQ(raw.styleName(), "Bold");

    // Each call patches one big-endian 32-bit word in a fresh copy, so the cases do not affect
    // each other.
    auto withWord = [&](qsizetype at, quint32 value) {
        QByteArray copy = woff;
        qToBigEndian(value, copy.data() + at);
        return copy;
    };
    // A WOFF header takes 44 bytes and the first table's entry follows. Its offset field is
    // therefore at 44 + 4 = 48 and its unpacked length at 44 + 12 = 56.
    const struct {
        const char* name;
        QByteArray data;
    } woffCases[] = {
        {"empty", {}},
        {"not a woff file", sfnt},
        {"header only", woff.left(44)},
        {"cut in the middle", woff.left(woff.size() / 2)},
        {"first table past the end", withWord(44 + 4, quint32(woff.size()))},
        {"first table unpacks to another size", withWord(44 + 12, 0x7FFFFF)},
    };
    for (const auto& c : woffCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(toolkit::sfntFromWoff(c.data).isEmpty());
    }
    // The length 6 is explicit because QByteArray would otherwise end the literal at its first
    // zero byte.
    EXPECT_TRUE(toolkit::withFamilyName(QByteArray("\0\1\0\0\0\5", 6), "X", "Regular").isEmpty());
    EXPECT_TRUE(toolkit::withFamilyName(sfnt.left(sfnt.size() / 2), "X", "Regular").isEmpty());
}
