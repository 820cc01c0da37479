#pragma once
// The notifications page: the app bar "الاشعارات" over the notification list.
// The list is in Arabic whatever language the opener gives.
#include "toolkit/scaffold.h"

class NotificationList;

class NotificationsScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    NotificationsScreen(QString uid, QString countryCode, QString language, QWidget* parent = nullptr);

    NotificationList* list() const { return m_list; }

private:
    NotificationList* m_list;
};
