/*
 * Shows one notification as a right-to-left card with icon, message, optional subtitle and age,
 * and handles the tap on it. The texts are set once in the constructor, while colours, fonts and
 * icon come from applyStyle, which runs again on each theme change and each change of the read
 * state. A tap first marks the row read, on screen and in the store, and then opens the post if
 * the type is a comment or a reply. The row's own m_isRead is kept apart from the item's value, to
 * which rebuild returns.
 */
#include "screens/notifications/notification_widget.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/notifications.h"
#include "screens/profile/post_screen.h"
#include "toolkit/clock.h"
#include "toolkit/navigator.h"
#include "toolkit/text_label.h"
#include "toolkit/theme.h"
#include "utils/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Types are compared exactly, one of them being an Arabic sentence; an unknown or empty type gets
// the general bell icon.
MaterialIcon iconFor(const QString& type)
{
    if (type == QLatin1String("comment") || type == QLatin1String("reply"))
        return MaterialIcon::Comment;
    if (type == QLatin1String("reply_message"))
        return MaterialIcon::Rooms;
    if (type == QStringLiteral("تم قبول طلب الانضمام"))
        return MaterialIcon::Check;
    return MaterialIcon::Notifications;
}

// "<before> <phrase>: <after>" becomes before + arabic + after, both trimmed. The
// colon after the phrase is optional, and text after a second occurrence of the
// phrase is kept as it is.
QString translated(const QString& message, const QString& phrase, const QString& arabic, bool keepBefore)
{
    // Callers must have found the phrase in the message first, as the index is used unchecked. In
    // "User1 commented on your post: Nice" it is 6 and the phrase has 22 characters, so the rest
    // starts at 28 as ": Nice"; without colon and space it is "Nice", and the text before is
    // "User1".
    const int at = int(message.indexOf(phrase));
    QString after = message.mid(at + phrase.size());
    if (after.startsWith(QLatin1Char(':')))
        after.remove(0, 1);
    const QString before = keepBefore ? message.left(at).trimmed() : QString();
    return before + arabic + after.trimmed();
}

// Takes the id by value and touches no widget, so the write can finish after the row is gone. A
// failure is only logged.
QCoro::Task<> markReadInStore(QString id)
{
    try {
        const cloud::DocumentReference ref = notificationDocument(id);
        cloud::ValueMap change;
        // The change names this one field, so the update leaves the document's other fields as
        // they are.
        change.insert(QStringLiteral("isRead"), true);
        co_await ref.update(change);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error marking notification as read: ") + velnor::currentExceptionText());
    }
}

} // namespace

// m_isRead is read from m_item and the labels take m_card as parent, so the class must declare
// m_item and m_card ahead of them: members are initialised in order of declaration.
NotificationWidget::NotificationWidget(NotificationItem item, QString countryCode, QString language, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_countryCode(std::move(countryCode))
    , m_language(std::move(language))
    , m_isRead(m_item.isRead)
    , m_card(new QWidget(this))
    , m_icon(new QLabel(m_card))
    , m_title(toolkit::textLabel(QString(), m_card))
    , m_subtitle(toolkit::textLabel(QString(), m_card))
    , m_age(toolkit::textLabel(QString(), m_card))
{
    setObjectName(QStringLiteral("NotificationWidget"));
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 8);
    outer->addWidget(m_card);

    m_card->setObjectName(QStringLiteral("notificationCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    m_icon->setObjectName(QStringLiteral("notificationIcon"));
    m_icon->setFixedSize(24, 24);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title->setObjectName(QStringLiteral("notificationTitle"));
    m_title->setWordWrap(true);
    // The row reads right to left: texts start at the right edge, and a
    // right-to-left mark makes a message that begins with a Latin name keep
    // the name at the start (the right).
    const QChar rtlMark(0x200F);
    // In a right-to-left layout Qt mirrors AlignRight to the left edge; AlignAbsolute prevents
    // that here and for the two labels below.
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_title->setText(rtlMark + getTranslatedMessage(m_item.message));
    column->addWidget(m_title);
    m_subtitle->setObjectName(QStringLiteral("notificationSubtitle"));
    m_subtitle->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_subtitle->setText(buildSubtitle(m_item.type));
    // Hidden when empty, so that it takes neither height nor spacing in the column.
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    column->addWidget(m_subtitle);
    m_age->setObjectName(QStringLiteral("notificationAge"));
    m_age->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // The age is worked out once; neither rebuild nor a theme change renews it.
    m_age->setText(formatTimestamp(m_item.timestamp));
    column->addWidget(m_age);
    row->addLayout(column, 1);

    applyStyle();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this,
            &NotificationWidget::applyStyle);
}

void NotificationWidget::rebuild()
{
    // markRead changes m_isRead but not m_item, so a row tapped while unread differs from its item
    // here. It goes back to the item's state, and the next tap writes the mark again. Rows that
    // agree with their item return without any restyling, which keeps calls during scrolling
    // cheap.
    if (m_isRead == m_item.isRead)
        return;
    m_isRead = m_item.isRead;
    applyStyle();
}

QString NotificationWidget::formatTimestamp(const cloud::Timestamp& timestamp)
{
    // Each unit is cut down, not rounded: 90 seconds give "1m", 119 minutes "1h" and 50 hours
    // "2d". Days are the largest unit, so 400 days read "400d".
    const qint64 ms = toolkit::now().toMSecsSinceEpoch() - timestamp.toMillis();
    const qint64 seconds = ms / 1000;
    if (seconds < 60)
        return QString::number(seconds) + QLatin1Char('s');
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    const qint64 hours = minutes / 60;
    if (hours >= 24)
        return QString::number(hours / 24) + QLatin1Char('d');
    return QString::number(hours) + QLatin1Char('h');
}

// The first phrase found decides, in the order of the checks, and the match is case-sensitive. The
// two phrases about comments keep the name in front of them; the room message drops whatever
// stands before it, so "New message in room: Hi" keeps only "Hi" after the Arabic text. Other
// messages pass unchanged.
QString NotificationWidget::getTranslatedMessage(const QString& message)
{
    if (message.contains(QLatin1String("commented on your post")))
        return translated(message, QStringLiteral("commented on your post"), QStringLiteral(" علق على منشورك: "), true);
    if (message.contains(QLatin1String("replied to your comment")))
        return translated(message, QStringLiteral("replied to your comment"), QStringLiteral(" رد على تعليقك: "), true);
    if (message.contains(QLatin1String("New message in room")))
        return translated(message, QStringLiteral("New message in room"), QStringLiteral("رسالة جديدة في الغرفة: "),
                          false);
    return message;
}

QString NotificationWidget::buildSubtitle(const QString& type)
{
    if (type == QLatin1String("comment"))
        return QStringLiteral("New comment on your post");
    if (type == QLatin1String("reply"))
        return QStringLiteral("Reply to your comment");
    // The empty text makes the constructor hide the subtitle.
    return QString();
}

void NotificationWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the row cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (!m_isRead)
        markRead();
    if (m_item.type == QLatin1String("comment") || m_item.type == QLatin1String("reply")) {
        // Without a navigator above the row no page opens, but the row has already been marked
        // read.
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->push(new postcommentsscreen(m_countryCode, m_item.postId));
    }
}

void NotificationWidget::markRead()
{
    // The look changes without waiting for the store, and it stays changed if the write fails.
    velnor::spawn(markReadInStore(m_item.id));
    m_isRead = true;
    applyStyle();
}

void NotificationWidget::applyStyle()
{
    const toolkit::Theme& t = toolkit::theme();
    // Themes that leave secondaryContainer unset fall back to secondary for read cards; unread
    // ones use the surface colour.
    const QColor readColour = t.secondaryContainer.isValid() ? t.secondaryContainer : t.secondary;
    // The selector names the card, so the background and round corners are not passed on to the
    // labels inside it.
    m_card->setStyleSheet(QStringLiteral("QWidget#notificationCard { background: %1; border-radius: 12px; }")
                              .arg((m_isRead ? readColour : t.surface).name()));
    // Drawn again each time because the theme's text colour is part of the picture.
    m_icon->setPixmap(materialIcon(iconFor(m_item.type), t.bodyLarge, 24).pixmap(24, 24));

    // The label's own font is copied and only its weight changed, so family and size stay. Bold
    // marks an unread message.
    QFont title = m_title->font();
    title.setWeight(m_isRead ? QFont::Normal : QFont::Bold);
    m_title->setFont(title);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, t.bodyLarge);
    m_title->setPalette(titlePalette);
    // The subtitle shares the title's palette and so its text colour; the age below gets the
    // bodyMedium colour instead.
    m_subtitle->setPalette(titlePalette);

    QFont age = m_age->font();
    age.setPixelSize(12);
    m_age->setFont(age);
    QPalette agePalette = m_age->palette();
    agePalette.setColor(QPalette::WindowText, t.bodyMedium);
    m_age->setPalette(agePalette);
}
