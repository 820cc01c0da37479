#include "widgets/post_icons.h"

#include "utils/material_icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace post_icons {

QIcon icon(Glyph glyph, const QColor& colour, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(colour);
    const QString family = materialIconFamily();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(family.isEmpty() ? size * 2 / 3 : size);
    p.setFont(font);
    const QString text = family.isEmpty() ? QStringLiteral("•") : QString(QChar(glyph));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

} // namespace post_icons
