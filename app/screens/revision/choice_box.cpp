/*
 * Paints a combo box by hand: outline, then the chosen text or the placeholder, then a filled
 * triangle. paintEvent does not call the base version, so nothing of the platform style's own
 * field shows. Theme colours are read again at each paint.
 */
#include "screens/revision/choice_box.h"

#include "toolkit/theme.h"
#include "widgets/drop_down_direction.h"

#include <QPainter>
#include <QPainterPath>

namespace revision {

ChoiceBox::ChoiceBox(QWidget* parent)
    : QComboBox(parent)
{
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    alignDropDownItems(this);
}

QSize ChoiceBox::sizeHint() const
{
    return QComboBox::sizeHint().expandedTo(QSize(200, 52));
}

void ChoiceBox::paintEvent(QPaintEvent*)
{
    const toolkit::Theme& t = toolkit::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hasFocus() ? t.primary : t.bodyMedium, hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    // The focus pen is 2 pixels wide and centred on the path, so the inset of 1 keeps its outer
    // half inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int arrowArea = 32;
    QRect textRect = rect().adjusted(14, 0, -14, 0);
    if (rtl)
        textRect.setLeft(textRect.left() + arrowArea);
    else
        textRect.setRight(textRect.right() - arrowArea);
    const bool chosen = currentIndex() >= 0;
    p.setPen(chosen ? t.bodyLarge : t.bodyMedium);
    // The side is already chosen from rtl; without AlignAbsolute Qt would swap left and right
    // again in a right-to-left layout.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               chosen ? currentText() : placeholderText());

    // At width 200, left to right, cx = 200 - 14 - 16 + 6 = 176, clear of the text, which stops
    // near 154; mirrored, cx = 24 and the text starts at 46.
    const qreal cx = rtl ? 14 + arrowArea / 2.0 - 6 : width() - 14 - arrowArea / 2.0 + 6;
    const qreal cy = height() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(cx - 5, cy - 2.5);
    arrow.lineTo(cx + 5, cy - 2.5);
    arrow.lineTo(cx, cy + 3.5);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(t.bodyMedium);
    p.drawPath(arrow);
}

} // namespace revision
