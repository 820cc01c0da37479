#include "screens/tutorials/glyph_icon.h"

#include "utils/material_icons.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

QPixmap glyphPixmap(ushort codepoint, const QColor& colour, int size, const QString& fallback)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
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
    font.setPixelSize(family.isEmpty() ? size * 3 / 4 : size);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, family.isEmpty() ? fallback : QString(QChar(codepoint)));
    return pixmap;
}
