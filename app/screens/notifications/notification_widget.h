#pragma once
// One row of the notification list: a right-to-left card with an icon chosen by
// the notification's type, the message in Arabic, the type line and the age.
// A tap marks the notification read (without waiting for the store) and, for a
// comment or a reply, opens the post.
#include "screens/notifications/notification_item.h"

#include <QWidget>

class QLabel;

class NotificationWidget : public QWidget {
    Q_OBJECT
public:
    NotificationWidget(NotificationItem item, QString countryCode, QString language, QWidget* parent = nullptr);

    const NotificationItem& item() const { return m_item; }
    bool isRead() const { return m_isRead; }

    // Forgets the row's own state and shows it as its document says again, as a
    // row built anew does (the list calls this for rows scrolled far away).
    void rebuild();

    // The age text: seconds below a minute ("59s"; negative for a future
    // time), then minutes, then hours below a day, then days.
    static QString formatTimestamp(const cloud::Timestamp& timestamp);
    // The English phrases of comment, reply and room-message notifications in Arabic.
    static QString getTranslatedMessage(const QString& message);
    // "New comment on your post", "Reply to your comment", or empty.
    static QString buildSubtitle(const QString& type);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void markRead();
    void applyStyle();

    NotificationItem m_item;
    QString m_countryCode;
    QString m_language;
    bool m_isRead;
    QWidget* m_card;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_age;
};
