/*
 * Draws single-colour icons from characters of an icon font and keeps the results for reuse.
 * materialIcon builds a key from all that affects the picture and asks sharedIcon, which calls the
 * drawing function only when the key is new. The drawing goes through drawMaterialGlyph, which
 * takes the font's glyph when materialIconFamily finds the font and the fallback character
 * otherwise. The family and the icon table are kept between calls; the table has no lock, so its
 * callers must stay on one thread.
 */
#include "utils/material_icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

// Where Debian installs the font; the font database may already know it
// through fontconfig, in which case the family is found by name.
const char* const kFontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const kFamily = "Material Icons";

QString fallbackLetter(MaterialIcon icon)
{
    switch (icon) {
    case MaterialIcon::Home: return QStringLiteral("⌂");
    case MaterialIcon::PlayArrow: return QStringLiteral("▶");
    case MaterialIcon::QuestionMark: return QStringLiteral("?");
    case MaterialIcon::Menu: return QStringLiteral("☰");
    case MaterialIcon::Check: return QStringLiteral("✓");
    default: return QStringLiteral("•");
    }
}

} // namespace

QChar materialIconGlyph(MaterialIcon icon)
{
    switch (icon) {
    case MaterialIcon::Home: return QChar(0xe88a);
    case MaterialIcon::School: return QChar(0xe80c);
    case MaterialIcon::Campaign: return QChar(0xef49);
    case MaterialIcon::Person: return QChar(0xe7fd);
    case MaterialIcon::PlayArrow: return QChar(0xe037);
    case MaterialIcon::QuestionMark: return QChar(0xeb8b);
    case MaterialIcon::Book: return QChar(0xe865);
    case MaterialIcon::Group: return QChar(0xe7ef);
    case MaterialIcon::Notifications: return QChar(0xe7f4);
    case MaterialIcon::Rooms: return QChar(0xeb4f);      // meeting room
    case MaterialIcon::Settings: return QChar(0xe8b8);
    case MaterialIcon::Menu: return QChar(0xe5d2);
    case MaterialIcon::Comment: return QChar(0xe0b9);
    case MaterialIcon::Check: return QChar(0xe5ca);
    }
    // The switch has no default, so a compiler can warn about an enumerator left out of it; a
    // value outside the enum ends here and gets the home glyph.
    return QChar(0xe88a);
}

QString materialIconFamily()
{
    // Looked up once, and an empty result is kept as well: a font installed while the program runs
    // is not noticed until the next start.
    static const QString family = [] {
        if (QFontDatabase::families().contains(QLatin1String(kFamily)))
            return QString::fromLatin1(kFamily);
        if (!QFile::exists(QString::fromLatin1(kFontFile)))
            return QString();
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QPixmap drawMaterialGlyph(QChar glyph, const QString& fallback, const QColor& colour, int size, qreal ratio)
{
    // The pixmap is sized in device pixels and then told its ratio, so the painting below works in
    // logical units. With size 24 and ratio 1.5 it holds 36 by 36 pixels, yet the text rectangle
    // stays 24 by 24.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour);
    const QString family = materialIconFamily();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    // The fallback is drawn at three quarters of the square, 18 pixels for a size of 24, while a
    // glyph of the icon font takes the full size.
    font.setPixelSize(family.isEmpty() ? size * 3 / 4 : size);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, family.isEmpty() ? fallback : QString(glyph));
    painter.end();
    return pixmap;
}

static QIcon drawMaterialIcon(MaterialIcon icon, const QColor& colour, int size, qreal ratio)
{
    return QIcon(drawMaterialGlyph(materialIconGlyph(icon), fallbackLetter(icon), colour, size, ratio));
}

QIcon materialIcon(MaterialIcon icon, const QColor& colour, int size)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Whatever changes the picture must be part of the key, or two different icons would share one
    // entry. rgba() includes the alpha, so a half-transparent colour gets its own icon.
    const QString key =
        QStringLiteral("material/%1/%2/%3/%4").arg(int(icon)).arg(colour.rgba()).arg(size).arg(ratio);
    return sharedIcon(key, [icon, colour, size, ratio] { return drawMaterialIcon(icon, colour, size, ratio); });
}

QIcon sharedIcon(const QString& key, const std::function<QIcon()>& draw)
{
    static QHash<QString, QIcon>* icons = nullptr;
    if (!icons) {
        icons = new QHash<QString, QIcon>;
        // Pixmaps go before the application they belong to.
        qAddPostRoutine([] {
            delete icons;
            icons = nullptr;
        });
    }
    if (const auto it = icons->constFind(key); it != icons->constEnd())
        return *it;
    // The table is emptied as a whole, with no order of age. Icons already handed out stay valid,
    // since a QIcon shares its data by reference count.
    if (icons->size() >= 512)
        icons->clear();   // only colours that never repeat come this far
    const QIcon icon = draw();
    icons->insert(key, icon);
    return icon;
}
