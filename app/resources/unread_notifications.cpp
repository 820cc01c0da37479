/*
 * Asks the store whether at least one unread notification is addressed to a user and answers with
 * a plain bool, so callers need no error handling.
 */
#include "resources/unread_notifications.h"

#include "cloud/app.h"
#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "common/spawn.h"

QCoro::Task<bool> hasUnreadNotifications(QString uid)
{
    if (uid.isEmpty())
        co_return false;
    try {
        auto reading = cloud::firestore()
                           ->collection(QStringLiteral("notifications"))
                           .where(QStringLiteral("targetUserUid"), QStringLiteral("=="), uid)
                           .where(QStringLiteral("isRead"), QStringLiteral("=="), cloud::Value(false))
                           .limit(1)
                           .get();
        const cloud::QuerySnapshot page = co_await std::move(reading);
        co_return !page.docs().isEmpty();
    } catch (const std::exception&) {
        // A failed read falls through to false below, so only the log tells it apart from having
        // no unread notifications.
        velnor::logLine(QStringLiteral("Error checking unread notifications: ") + velnor::currentExceptionText());
    }
    co_return false;
}
