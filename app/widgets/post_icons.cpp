/*
 * Draws one glyph of the icon font into a transparent pixmap and returns it as an icon, shared
 * between callers that ask for the same glyph, colour and size.
 */
#include "widgets/post_icons.h"

#include "utils/material_icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace post_icons {
namespace {

QIcon draw(Glyph glyph, const QColor& colour, int size)
{
    // Twice the pixels at ratio 2: size 24 gives a 48 by 48 pixmap, still painted in 24 by 24
    // coordinates.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(colour);
    const QString family = materialIconFamily();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    // The fallback bullet is smaller, 16 pixels for size 24.
    font.setPixelSize(family.isEmpty() ? size * 2 / 3 : size);
    p.setFont(font);
    const QString text = family.isEmpty() ? QStringLiteral("•") : QString(QChar(glyph));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

} // namespace

QIcon icon(Glyph glyph, const QColor& colour, int size)
{
    // Every post card asks for the same few icons: drawn once and shared.
    const QString key = QStringLiteral("post/%1/%2/%3").arg(int(glyph)).arg(colour.rgba()).arg(size);
    return sharedIcon(key, [glyph, colour, size] { return draw(glyph, colour, size); });
}

} // namespace post_icons
