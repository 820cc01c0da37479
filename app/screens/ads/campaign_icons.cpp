/*
 * Draws each small picture from lines, arcs and paths into a transparent pixmap. The shapes share
 * one 24 by 24 grid, one pen and a scale set up before the switch, so a case needs only grid
 * coordinates and, for solid parts, a brush.
 */
#include "screens/ads/campaign_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ads {

QPixmap campaignIcon(CampaignIcon which, const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it has to be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the grid to the requested size. At 28 the factor is about 1.17, which makes the pen of
    // 2 units about 2.3 pixels wide.
    p.scale(size / 24.0, size / 24.0);
    QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (which) {
    case CampaignIcon::Eye: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        // Set after the outline is drawn, so only the pupil is filled.
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case CampaignIcon::TrendUp:
        p.drawPolyline(QPolygonF({{2, 18}, {9, 11}, {13, 15}, {21, 7}}));
        // The arrowhead's corner lies on the end of the line above, at (21, 7).
        p.drawPolyline(QPolygonF({{15, 7}, {21, 7}, {21, 13}}));
        break;
    case CampaignIcon::Chart:
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        p.setBrush(colour);
        // Top plus height is 21 for each bar (13 + 8, 8 + 13, 4 + 17), so they all stand on the
        // base line.
        p.drawRect(QRectF(5, 13, 3, 8));
        p.drawRect(QRectF(10.5, 8, 3, 13));
        p.drawRect(QRectF(16, 4, 3, 17));
        break;
    case CampaignIcon::Cog: {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart, run from radius 6 to 9. For i = 2 the line goes from
            // (12, 18) to (12, 21), downwards because y grows that way.
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                       QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)));
        }
        p.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    }
    case CampaignIcon::SupportAgent:
        p.drawEllipse(QPointF(12, 10), 5, 5);
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse.
        p.drawArc(QRectF(4, 3, 16, 16), 0, 180 * 16);
        p.drawLine(QPointF(4, 11), QPointF(4, 14));
        p.drawLine(QPointF(20, 11), QPointF(20, 14));
        p.drawArc(QRectF(5, 17, 14, 10), 0, 180 * 16);
        break;
    case CampaignIcon::PersonAdd:
        p.drawEllipse(QPointF(9, 8), 4, 4);
        // Only the upper half is drawn, so the shoulders span y 15 to 20 although the rectangle
        // reaches 25.
        p.drawArc(QRectF(2, 15, 14, 10), 0, 180 * 16);
        p.drawLine(QPointF(19, 6), QPointF(19, 14));
        p.drawLine(QPointF(15, 10), QPointF(23, 10));
        break;
    case CampaignIcon::Upload:
        p.drawLine(QPointF(12, 4), QPointF(12, 16));
        p.drawPolyline(QPolygonF({{7, 9}, {12, 4}, {17, 9}}));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        break;
    case CampaignIcon::Payment:
        p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
        p.drawLine(QPointF(2, 10), QPointF(22, 10));
        p.drawLine(QPointF(5, 15), QPointF(10, 15));
        break;
    case CampaignIcon::Phone: {
        QPainterPath handset;
        handset.moveTo(6, 3);
        handset.lineTo(9, 3);
        handset.lineTo(10, 8);
        handset.lineTo(8, 10);
        handset.quadTo(10, 14, 14, 16);
        handset.lineTo(16, 14);
        handset.lineTo(21, 15);
        handset.lineTo(21, 18);
        handset.quadTo(20, 21, 17, 21);
        handset.quadTo(4, 19, 3, 6);
        // Ends at the starting point, so the outline has no gap.
        handset.quadTo(3, 3, 6, 3);
        p.setBrush(colour);
        p.drawPath(handset);
        break;
    }
    case CampaignIcon::Telegram: {
        QPainterPath plane;
        plane.moveTo(2, 11);
        plane.lineTo(21, 4);
        plane.lineTo(18, 20);
        plane.lineTo(12, 15);
        plane.lineTo(9, 19);
        plane.lineTo(9, 14);
        plane.closeSubpath();
        p.setBrush(colour);
        p.drawPath(plane);
        break;
    }
    }
    return pixmap;
}

} // namespace ads
