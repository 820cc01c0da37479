#include "widgets/star_display.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QPainterPath starPath(const QSizeF& size)
{
    QPainterPath path;
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double outer = std::min(size.width(), size.height()) / 2 * 0.95;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

StarClipper::StarClipper(double fraction)
    : m_fraction(std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0)
{
}

QRectF StarClipper::getClip(const QSizeF& size) const
{
    return QRectF(0, 0, size.width() * m_fraction, size.height());
}

StarWidget::StarWidget(double fraction, int size, QWidget* parent)
    : QWidget(parent)
    , m_fraction(StarClipper(fraction).fraction())
    , m_size(size)
{
    setFixedSize(size, size);
}

void StarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stars keep their left-to-right fill in right-to-left rows too.
    const QPainterPath star = starPath(size());
    painter.fillPath(star, QColor(0x9E, 0x9E, 0x9E));
    painter.setClipRect(StarClipper(m_fraction).getClip(size()));
    painter.fillPath(star, QColor(0xFF, 0xC1, 0x07));
}

double StarDisplay::fillOf(double rating, int index)
{
    if (!std::isfinite(rating))
        return 0;
    return std::clamp(rating - index, 0.0, 1.0);
}

StarDisplay::StarDisplay(double rating, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StarDisplay"));
    setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto* star = new StarWidget(fillOf(rating, i));
        m_stars << star;
        row->addWidget(star);
    }
}

QList<double> StarDisplay::fills() const
{
    QList<double> out;
    for (const StarWidget* star : m_stars)
        out << star->fraction();
    return out;
}
