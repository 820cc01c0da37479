/*
 * Paints a three-quarter arc and turns it with a timer that advances an angle and asks for a
 * repaint. The timer runs from show to hide, so a hidden indicator causes no repaints. Without a
 * colour of its own, the arc reads the theme at each paint and so follows a theme change.
 */
#include "toolkit/progress_indicator.h"

#include "toolkit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace toolkit {

CircularProgressIndicator::CircularProgressIndicator(QWidget* parent, int diameter)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setObjectName(QStringLiteral("progressIndicator"));
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms makes 45 steps, or about 0.72 seconds, per turn. The angle is
        // negated when painted, which turns the arc clockwise.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void CircularProgressIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize CircularProgressIndicator::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void CircularProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The default diameter of 36 gives a stroke of 4; below 18 the minimum of 2 applies.
    const qreal stroke = qMax(2.0, m_diameter / 9.0);
    QPen pen(m_color.isValid() ? m_color : toolkit::theme().primary, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The pen is centred on the arc's line, so half the stroke falls outside it; the inset keeps
    // that half from being cut off at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt counts angles in sixteenths of a degree, counter-clockwise.
    p.drawArc(area, -m_angle * 16, 270 * 16);
}

void CircularProgressIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

QWidget* makeCentredProgressIndicator(QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(new CircularProgressIndicator(area), 0, Qt::AlignCenter);
    return area;
}

} // namespace toolkit
