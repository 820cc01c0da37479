/*
 * Makes the widgets and icons that the revision screens are assembled from, taking most colours
 * from the theme at the moment of creation. textLine is the base of the notice's label, and icon
 * supplies the picture that menuButton pads. Style sheet rules for frames select by object name,
 * so that they do not spill onto labels and frames inside.
 */
#include "screens/revision/revision_style.h"

#include "toolkit/theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace revision {

// Uses the SVG only as a stencil: its shape is drawn first, then every covered pixel is
// recoloured. A name with no matching resource draws nothing and gives a fully transparent icon.
QIcon icon(const QString& name, const QColor& color)
{
    QSvgRenderer renderer(QStringLiteral(":/revision/icons/") + name + QStringLiteral(".svg"));
    QPixmap pixmap(48, 48);
    // A new pixmap has undefined content; the recolouring below needs zero alpha outside the
    // shape.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    renderer.render(&p);
    // SourceIn keeps the alpha already drawn and replaces the colour, so the fill shows only where
    // the icon has pixels.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), color);
    p.end();
    return QIcon(pixmap);
}

QLabel* textLine(const QString& text, int pixelSize, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, toolkit::theme().bodyLarge);
    label->setPalette(pal);
    return label;
}

QWidget* noticePanel(const QString& text, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("revisionNotice"));
    panel->setStyleSheet(QStringLiteral("QFrame#revisionNotice { background: #263238; border-radius: 12px; }"
                                        "QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 14);
    QLabel* label = textLine(text, 15, false, panel);
    // textLine has put the theme's text colour in the palette; white replaces it to stay readable
    // on the dark panel.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    layout->addWidget(label);
    return panel;
}

QPushButton* menuButton(const QString& iconName, const QString& label, QWidget* parent)
{
    // The icon's picture carries the gap between icon and label, on the label's
    // side: the left in these right-to-left pages.
    QPixmap padded(64, 48);
    padded.fill(Qt::transparent);
    QPainter p(&padded);
    // Drawing at x = 16 leaves 16 empty pixels on the left. The 64 by 48 picture is shown at 32 by
    // 24, so the icon appears 24 wide with a gap of 8.
    p.drawPixmap(16, 0, icon(iconName, Qt::white).pixmap(48, 48));
    p.end();
    auto* button = new QPushButton(QIcon(padded), label, parent);
    button->setIconSize(QSize(32, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(56);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 12px; font-size: 17px; font-weight: bold;"
                                         " padding: 0 16px; }"
                                         "QPushButton:pressed { background: %2; }")
                              .arg(toolkit::theme().primary.name(), toolkit::theme().primary.darker(130).name()));
    return button;
}

QFrame* card(bool raised, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("revisionCard"));
    const toolkit::Theme& t = toolkit::theme();
    const QColor fill = t.dark ? t.surface : QColor(Qt::white);
    frame->setStyleSheet(QStringLiteral("QFrame#revisionCard { background: %1; border-radius: 12px; }")
                             .arg(fill.name()));
    if (raised) {
        // The frame takes ownership of the effect.
        auto* shadow = new QGraphicsDropShadowEffect(frame);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 90));
        frame->setGraphicsEffect(shadow);
    }
    return frame;
}

// The column must already have its layout when it is passed in, as QScrollArea requires. The area
// then owns the column and keeps it at the viewport's width, so long lines wrap instead of
// scrolling sideways.
QScrollArea* scrollArea(QWidget* column, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(column);
    // setWidget() switches the column's background filling on, so this has to come after it for
    // the page behind to show through.
    column->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace revision
