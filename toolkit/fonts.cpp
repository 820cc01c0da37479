#include "toolkit/fonts.h"

#include "common/log.h"
#include "toolkit/font_data.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

// Resources of a static library must be registered by name, outside any namespace.
static void registerFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace toolkit {
namespace {

// The system's Arabic font (Debian: fonts-noto-core).
const QString kSystemArabicFamily = QStringLiteral("Noto Sans Arabic");
// The system's colour emoji and symbols (Debian: fonts-noto-color-emoji).
const QString kSystemEmojiFamily = QStringLiteral("Noto Color Emoji");

struct Loaded {
    bool done = false;
    bool ok = false;
    QString latin;
    QString arabic;
};

Loaded& loaded()
{
    static Loaded state;
    return state;
}

// Registers one bundled file under `family`; returns the family the database reports.
QString addFont(const QString& subset, int weight, const QString& family, const QString& style)
{
    const QString path = QStringLiteral(":/fonts/rubik/rubik-%1-%2-normal.woff").arg(subset).arg(weight);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        velnor::logLine(QStringLiteral("Error loading font: ") + path + QStringLiteral(": ") + file.errorString());
        return {};
    }
    // Both subsets of Rubik call themselves "Rubik"; the font database would keep
    // only one of them per style, so the Arabic letters get a family of their own.
    const QByteArray font = withFamilyName(sfntFromWoff(file.readAll()), family, style);
    const int id = font.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(font);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        velnor::logLine(QStringLiteral("Error loading font: ") + path);
        return {};
    }
    return families.first();
}

} // namespace

bool loadFonts()
{
    Loaded& state = loaded();
    if (state.done)
        return state.ok;
    state.done = true;
    registerFontResources();

    const struct {
        int weight;
        const char* style;
    } weights[] = {{400, "Regular"}, {500, "Medium"}, {700, "Bold"}};
    bool ok = true;
    for (const auto& w : weights) {
        const QString style = QString::fromLatin1(w.style);
        const QString latin = addFont(QStringLiteral("latin"), w.weight, QStringLiteral("Rubik"), style);
        const QString arabic = addFont(QStringLiteral("arabic"), w.weight, QStringLiteral("Rubik Arabic"), style);
        ok = ok && !latin.isEmpty() && !arabic.isEmpty();
        if (state.latin.isEmpty())
            state.latin = latin;
        if (state.arabic.isEmpty())
            state.arabic = arabic;
    }
    state.ok = ok;

    if (qApp) {
        QFont font = QApplication::font();
        QStringList families = font.families();
        if (families.isEmpty())
            families << font.family();
        // A generic name ("Sans Serif") is resolved anew for every weight, and a
        // weight the family lacks then takes letters from another face: name
        // the family that the generic name stands for instead.
        families[0] = QFontInfo(font).family();
        if (!state.arabic.isEmpty())
            families << state.arabic;
        families << kSystemArabicFamily << kSystemEmojiFamily;
        font.setFamilies(families);
        QApplication::setFont(font);
    }
    return ok;
}

QString rubikFamily()
{
    return loaded().latin;
}

QString rubikArabicFamily()
{
    return loaded().arabic;
}

QStringList rubikFamilies()
{
    QStringList families;
    if (!rubikFamily().isEmpty())
        families << rubikFamily();
    if (!rubikArabicFamily().isEmpty())
        families << rubikArabicFamily();
    families << kSystemArabicFamily << kSystemEmojiFamily;
    return families;
}

QFont rubikFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(rubikFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace toolkit
