#pragma once
// Icons drawn from the Material Icons font (Debian's
// fonts-material-design-icons-iconfont), in one colour. Without the font an
// icon falls back to a plain letter so that a button still shows something.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>

enum class MaterialIcon {
    Home,
    School,
    Campaign,
    Person,
    PlayArrow,
    QuestionMark,
    Book,
    Group,
    Notifications,
    Rooms,
    Settings,
    Menu,
    Comment,
    Check,
};

// The glyph's character in the icon font.
QChar materialIconGlyph(MaterialIcon icon);

// The font's family, registered on first use; empty when the font is missing.
QString materialIconFamily();

QIcon materialIcon(MaterialIcon icon, const QColor& colour, int size = 24);

// A glyph of the icon font in `colour`, centred on a square of `size` pixels at
// the device pixel ratio `ratio`; `fallback` in the default font when the icon
// font is missing.
QPixmap drawMaterialGlyph(QChar glyph, const QString& fallback, const QColor& colour, int size, qreal ratio);

// The icon `draw` makes, drawn once per `key` and shared from then on. Styles
// keep the sizes they paint of an icon in QPixmapCache under that icon's own
// identity, so an icon drawn anew for every widget leaves a new set of copies
// behind each time (until the cache's 10 MB are full); a shared icon reuses
// them. Holds a few hundred keys at most; released when the application ends.
QIcon sharedIcon(const QString& key, const std::function<QIcon()>& draw);
