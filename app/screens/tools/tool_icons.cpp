/*
 * Draws the tool icons from vector shapes, so they can take any colour and size. toolIcon prepares
 * a transparent pixmap for each of two pixel densities and scales the painter; draw then works in
 * grid coordinates without knowing the real size.
 */
#include "screens/tools/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace studytools {
namespace {

// Each icon is drawn on a 24 x 24 grid.
void draw(QPainter& p, ToolIcon which, const QColor& c)
{
    QPen pen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (which) {
    case ToolIcon::CheckBox: {
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
        QPainterPath tick;
        tick.moveTo(7, 12.5);
        tick.lineTo(10.5, 16);
        tick.lineTo(17, 8.5);
        p.drawPath(tick);
        break;
    }
    case ToolIcon::Book: {
        QPainterPath left;
        left.moveTo(12, 6.5);
        left.cubicTo(9.5, 4.8, 6, 4.5, 3, 5);
        left.lineTo(3, 19);
        left.cubicTo(6, 18.5, 9.5, 18.8, 12, 20.5);
        QPainterPath right;
        right.moveTo(12, 6.5);
        right.cubicTo(14.5, 4.8, 18, 4.5, 21, 5);
        right.lineTo(21, 19);
        right.cubicTo(18, 18.5, 14.5, 18.8, 12, 20.5);
        p.drawPath(left);
        p.drawPath(right);
        p.drawLine(QPointF(12, 6.5), QPointF(12, 20.5));
        break;
    }
    case ToolIcon::Digits: {
        // The font size counts in grid units and is scaled along with the shapes: 11 becomes 22
        // logical pixels in an icon of 48.
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawRoundedRect(QRectF(2, 5, 20, 14), 3, 3);
        p.drawText(QRectF(2, 5, 20, 14), Qt::AlignCenter, QStringLiteral("123"));
        break;
    }
    case ToolIcon::Calendar: {
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        // Changes from outlines to filled shapes for six borderless squares, at x 6, 11 and 16 in
        // rows at y 12.5 and 16.5.
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(6 + col * 5, 12.5 + row * 4, 2.2, 2.2));
        break;
    }
    case ToolIcon::SpeechBubble: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 13), 3, 3);
        QPainterPath tail;
        tail.moveTo(7, 16.5);
        tail.lineTo(6, 21);
        tail.lineTo(11.5, 16.5);
        // The tail starts at 16.5, inside the bubble that ends at 17, so uniting the two paths
        // removes the line between them.
        p.drawPath(bubble.united(tail));
        p.drawLine(QPointF(7, 9), QPointF(17, 9));
        p.drawLine(QPointF(7, 12.5), QPointF(14, 12.5));
        break;
    }
    case ToolIcon::Person: {
        p.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4, 21);
        body.cubicTo(4, 15.5, 8, 14, 12, 14);
        body.cubicTo(16, 14, 20, 15.5, 20, 21);
        p.drawPath(body);
        break;
    }
    }
}

} // namespace

QIcon toolIcon(ToolIcon which, const QColor& colour, int size)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // For size 48 at ratio 2 the pixmap is 96 pixels wide. The device pixel ratio supplies one
        // factor of 2 and this scale the other (48 / 24), so grid position 24 falls on pixel 96.
        p.scale(size / 24.0, size / 24.0);
        draw(p, which, colour);
        // The painter has to finish with the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace studytools
