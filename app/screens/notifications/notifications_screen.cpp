/*
 * Builds the whole page in its constructor: the list takes over the uid and country code and
 * becomes the scaffold's body, under the title set here.
 */
#include "screens/notifications/notifications_screen.h"

#include "screens/notifications/notification_list.h"

NotificationsScreen::NotificationsScreen(QString uid, QString countryCode, QString language, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_list(new NotificationList(std::move(uid), std::move(countryCode), QStringLiteral("ar")))
{
    Q_UNUSED(language);
    setObjectName(QStringLiteral("NotificationsScreen"));
    setTitle(QStringLiteral("الاشعارات"));
    setBody(m_list);
}
