/*
 * Animates a 270-degree arc: each timer tick moves the angle and requests a repaint, and
 * paintEvent() draws from that angle. The timer runs only between the show and hide events, so a
 * hidden indicator causes no repaints and resumes where it stopped.
 */
#include "screens/signup/progress_indicator.h"

#include "toolkit/theme.h"

#include <QPainter>

namespace signup {

ProgressIndicator::ProgressIndicator(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setObjectName(QStringLiteral("progressIndicator"));
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 45 steps of 8 degrees at 16 ms make one turn in about 720 ms; the modulo takes 352 back
        // to 0.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void ProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A diameter of 36 gives a pen of 4; anything smaller gets 3.
    const int pen = qMax(3, m_diameter / 9);
    p.setPen(QPen(m_colour.isValid() ? m_colour : toolkit::theme().primary, pen, Qt::SolidLine, Qt::RoundCap));
    // Inset by the pen width, so the stroke is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Angles in sixteenths of a degree, counter-clockwise: the arc turns clockwise.
    p.drawArc(box, -m_angle * 16, 270 * 16);
}

void ProgressIndicator::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void ProgressIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace signup
