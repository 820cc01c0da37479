#pragma once
// Whether the user has a notification not yet opened: the bells show a red
// dot while one is waiting.
#include <QCoro/QCoroTask>
#include <QString>

// True when a `notifications` document for `uid` has `isRead` false. A failed
// read is logged ("Error checking unread notifications: …") and answers false,
// as does an empty uid.
QCoro::Task<bool> hasUnreadNotifications(QString uid);
