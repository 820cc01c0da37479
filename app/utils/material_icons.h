#pragma once
// Icons drawn from the Material Icons font (Debian's
// fonts-material-design-icons-iconfont), in one colour. Without the font an
// icon falls back to a plain letter so that a button still shows something.
#include <QColor>
#include <QIcon>
#include <QString>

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
