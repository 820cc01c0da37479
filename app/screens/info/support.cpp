/*
 * Shows the donation page: a request for support above two outlined fields that copy their value
 * when tapped. The page reads both values once, in its constructor, and hands each to a CopyField,
 * which keeps its own copy. From then on a CopyField works alone: it paints outline, label and
 * value itself and handles the click.
 */
#include "screens/info/support.h"

#include "screens/info/info_values.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/fonts.h"
#include "toolkit/theme.h"
#include "utils/utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace info {

namespace {
constexpr int kFieldHeight = 56;
constexpr int kLabelPixels = 12;
// 12 / 2 + 2 = 8 pixels above the frame, so a field is 56 + 8 = 64 pixels high in all.
constexpr int kTop = kLabelPixels / 2 + 2;   // the outline runs through the label's middle
} // namespace

CopyField::CopyField(QString label, QString value, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_value(std::move(value))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kFieldHeight + kTop);
    // paintEvent uses this font twice: as it is for the value, and reduced to kLabelPixels for the
    // label.
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
}

// The height has to agree with the fixed height set in the constructor; the width is only a wish,
// as the layout may stretch the field.
QSize CopyField::sizeHint() const
{
    return {320, kFieldHeight + kTop};
}

void CopyField::paintEvent(QPaintEvent*)
{
    const toolkit::Theme& t = toolkit::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QFont small = font();
    small.setPixelSize(kLabelPixels);
    const QFontMetrics labelMetrics(small);
    const int labelWidth = labelMetrics.horizontalAdvance(m_label);
    // The half pixel puts the 1-pixel pen on pixel centres, which keeps the line sharp and inside
    // the widget: the frame runs from y = 8.5 to 63.5 in a height of 64.
    const QRectF frame = QRectF(0.5, kTop + 0.5, width() - 1.0, kFieldHeight - 1.0);
    // The label starts at 16, so the gap leaves 4 pixels free on either side of it. A label 60
    // pixels wide fills 16 to 76 in a gap from 12 to 80.
    const qreal gapStart = 12, gapEnd = 12 + labelWidth + 8;

    // The outline, open where the label sits.
    QPainterPath outline;
    const qreal r = 4;
    // One open path, counter-clockwise from the left end of the gap to its right end. arcTo counts
    // angles counter-clockwise from three o'clock, hence the starts at 90, 180, 270 and 0 with a
    // sweep of 90 each. Closing the path would draw a line through the label.
    outline.moveTo(frame.left() + gapStart, frame.top());
    outline.lineTo(frame.left() + r, frame.top());
    outline.arcTo(QRectF(frame.left(), frame.top(), 2 * r, 2 * r), 90, 90);
    outline.lineTo(frame.left(), frame.bottom() - r);
    outline.arcTo(QRectF(frame.left(), frame.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
    outline.lineTo(frame.right() - r, frame.bottom());
    outline.arcTo(QRectF(frame.right() - 2 * r, frame.bottom() - 2 * r, 2 * r, 2 * r), 270, 90);
    outline.lineTo(frame.right(), frame.top() + r);
    outline.arcTo(QRectF(frame.right() - 2 * r, frame.top(), 2 * r, 2 * r), 0, 90);
    outline.lineTo(frame.left() + gapEnd, frame.top());
    p.setPen(QPen(t.bodyMedium, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    p.setFont(small);
    p.setPen(t.bodyMedium);
    // The box is 16 pixels high from the top of the widget, so its middle at y = 8 falls on the
    // frame's upper edge.
    p.drawText(QRectF(frame.left() + 16, 0, labelWidth + 2, kLabelPixels + 4), Qt::AlignLeft | Qt::AlignVCenter,
               m_label);

    p.setFont(font());
    p.setPen(t.bodyLarge);
    // AlignAbsolute keeps the value on the left; without it Qt would mirror AlignLeft on this
    // right-to-left page.
    p.drawText(frame.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute, m_value);
}

void CopyField::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the field before letting go cancels the copy.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    QGuiApplication::clipboard()->setText(m_value);
    showSnackBar(this, QStringLiteral("Text copied"));
}

} // namespace info

Support::Support(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("Support"));
    setRightToLeft(true);
    auto* title = new QLabel(QStringLiteral("ادعمنا"));
    title->setObjectName(QStringLiteral("supportTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(toolkit::rubikFont(25));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(toolkit::theme().bodyLarge.name()));
    appBar()->setTitleWidget(title);
    // As wide as the back arrow on the other side, so that the title sits in the middle.
    auto* balance = new QWidget;
    balance->setFixedSize(36, 40);
    appBar()->addAction(balance);
    appBar()->setAttribute(Qt::WA_TranslucentBackground);

    const InfoValues values = infoValues();
    auto* area = toolkit::makePlainScrollArea();
    area->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(10, 10, 10, 10);
    auto* columnBox = new QWidget(content);
    columnBox->setMaximumWidth(560);
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addStretch(1);
    // Stretch 100 against 1 and 1 gives the column nearly all the width until it reaches its
    // maximum of 560; the outer stretches then share the rest equally and keep it centred. With
    // 980 pixels inside the margins, 210 stay free on each side.
    outer->addWidget(columnBox, 100);
    outer->addStretch(1);

    auto bigText = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(toolkit::rubikFont(25));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(toolkit::theme().bodyLarge.name()));
        return label;
    };
    column->addSpacing(30);
    column->addWidget(bigText(QStringLiteral(
        " للمساهمة في تكاليف التطبيق و لضمان استماريته و مجانيته يمكنك دعمنا من خلال التبرع عبر تطبيق ")));
    column->addSpacing(8);
    column->addWidget(bigText(QStringLiteral("baridi mob")));
    column->addSpacing(100);
    m_account = new info::CopyField(QStringLiteral("code CCP"), values.donationAccount);
    m_account->setObjectName(QStringLiteral("donationAccount"));
    column->addWidget(m_account);
    column->addSpacing(30);
    m_key = new info::CopyField(QStringLiteral("clé"), values.donationKey);
    m_key->setObjectName(QStringLiteral("donationKey"));
    column->addWidget(m_key);
    column->addStretch(1);
    // The scroll area takes ownership of the content and so of both fields; m_account and m_key
    // only point at them.
    area->setWidget(content);
    setBody(area);
}
