/*
 * Provides the small pieces room screens are put together from: a one-line label that shortens its
 * text, a room avatar, a bottom sheet with its entries, and a snack bar helper. The label and the
 * avatar paint themselves from stored values. A sheet collects its content in m_rows and is put up
 * and taken down through the Navigator found from a widget.
 */
#include "screens/rooms/room_widgets.h"

#include "toolkit/navigator.h"
#include "toolkit/network_image.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 2, fm.height()};
}

// A minimum width of 0 lets a layout squeeze the label below its text, and paintEvent then
// shortens the text to the width it got.
QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_color.isValid() ? m_color : toolkit::theme().bodyLarge);
    p.setFont(font());
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = QFontMetrics(font()).elidedText(line, Qt::ElideRight, width());
    const Qt::Alignment align = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(rect(), int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

// Accepts exactly six hex digits without a leading "#", which is added here. A missing value, or
// one of another form such as three digits, gives the fixed orange.
QColor roomAvatarColor(const std::optional<QString>& avatarColor)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (avatarColor && hex.match(*avatarColor).hasMatch())
        return QColor(QStringLiteral("#") + *avatarColor);
    return QColor(0xFF, 0x57, 0x22);
}

RoomAvatar::RoomAvatar(const StudyRoom& room, QWidget* parent)
    : QWidget(parent), m_color(roomAvatarColor(room.avatarColor)), m_letter(room.title.left(1).toUpper())
{
    setFixedSize(48, 48);
    if (room.image && !room.image->isEmpty()) {
        auto* picture = new toolkit::NetworkImage(*room.image, this);
        picture->setCircle(true);
        picture->setGeometry(0, 0, 48, 48);
        m_picture = picture;
    }
}

void RoomAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(rect());
    // The disc is painted in either case, but the letter only when there is no picture child. An
    // empty title leaves the letter empty, so just the disc shows.
    if (m_picture)
        return;
    QFont f = font();
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_letter);
}

RoomSheet::RoomSheet(bool rightToLeft, QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("roomSheet"));
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    setMinimumWidth(420);
    setMaximumWidth(640);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 16, 16);
    auto* handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #9e9e9e; border-radius: 2px;"));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    outer->addSpacing(8);
    // m_rows is created without a parent and gets its owner here.
    outer->addLayout(m_rows);
}

void RoomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toolkit::theme().dark ? QColor(0x2a, 0x2a, 0x2e) : QColor(Qt::white));
    p.drawRoundedRect(rect(), 16, 16);
}

void RoomSheet::showOver(QWidget* context)
{
    // Without a navigator above the context nothing happens, and the sheet is not shown.
    if (auto* nav = toolkit::Navigator::of(context))
        nav->pushOverlay(this, true);
}

void RoomSheet::close()
{
    auto* nav = toolkit::Navigator::of(this);
    // Pops only while this sheet is on top; otherwise the call would take down whatever was opened
    // over it.
    if (nav && nav->top() == this)
        nav->pop();
}

QWidget* makeSheetEntry(const QString& objectName, const QString& text, QObject* receiver,
                        std::function<void()> onPressed, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("text-align: start; padding: 10px; font-size: 15px;"));
    // Using the receiver as context ends the connection when it is destroyed, so onPressed cannot
    // run for an object that is gone.
    QObject::connect(button, &QPushButton::clicked, receiver, std::move(onPressed));
    return button;
}

void roomSnack(const QPointer<QWidget>& context, const QString& text)
{
    // The QPointer turns null once its widget is destroyed, so a caller that waited for an answer
    // passes null here and not a dangling pointer.
    toolkit::showSnackBar(context.data(), text);
}
