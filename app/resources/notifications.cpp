/*
 * Stores a notification for a user and then tries to push it to the user's device. notifyUser
 * reads the target's users document, writes the notification and starts sendPushMessage in the
 * background, so a slow or failed push does not change the returned id. sendPushMessage gets an
 * access token, builds the request from the settings and the credential, and logs the outcome. The
 * last two functions give the query and the document reference through which stored notifications
 * are read and updated.
 */
#include "resources/notifications.h"

#include "cloud/app.h"
#include "cloud/core/uuid.h"
#include "cloud/messaging/push_sender.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/get_server_key.h"

QCoro::Task<std::optional<QString>> notifyUser(QString userId, QString type, QString postId, QString message,
                                               QString parentCommentId, QString targetUserUid, bool show,
                                               PushLogging logging)
{
    // Used both as the document's name and as its id field, so a reader of the list can reach the
    // document through notificationDocument.
    const QString id = cloud::uuidV1();
    try {
        const std::shared_ptr<cloud::Firestore> firestore = cloud::firestore();
        const cloud::DocumentSnapshot target =
            co_await firestore->collection(QStringLiteral("users")).doc(targetUserUid).get();
        if (!target.exists())
            co_return std::nullopt;
        // A missing or non-text token becomes empty, which skips the push but not the document.
        const cloud::Value token = target.data().value(QStringLiteral("token"));
        const QString deviceToken = token.isText() ? token.asText() : QString();

        const cloud::ValueMap notification = {
            {QStringLiteral("userId"), userId},
            {QStringLiteral("type"), type},
            {QStringLiteral("postId"), postId},
            {QStringLiteral("message"), message},
            {QStringLiteral("isRead"), false},
            {QStringLiteral("timestamp"), cloud::FieldValue::serverTimestamp()},
            {QStringLiteral("id"), id},
            {QStringLiteral("parentCommentId"), parentCommentId},
            {QStringLiteral("targetUserUid"), targetUserUid},
            {QStringLiteral("show"), show},
        };
        // Awaited before the push starts: when the write throws, no push is sent for a
        // notification that is not stored.
        co_await firestore->collection(QStringLiteral("notifications")).doc(id).set(notification);

        // Desktop users never register a device token: they still get the
        // document above, and no push message is attempted for them.
        if (!deviceToken.isEmpty() && pushConfigured())
            velnor::spawn(sendPushMessage(deviceToken, type, message, logging));
        co_return id;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error creating notification: ") + velnor::currentExceptionText());
    }
    co_return std::nullopt;
}

QCoro::Task<> sendPushMessage(QString deviceToken, QString title, QString body, PushLogging logging)
{
    // Names the stage under way, for the catch block to log.
    QString step = QStringLiteral("getServerKeyToken");
    try {
        const GetServerKey serverKey;
        const QString accessToken = co_await serverKey.getServerKeyToken();

        // Reading the credential again counts as part of this stage.
        step = QStringLiteral("messages:send");
        const cloud::Settings settings = cloud::settings();
        const cloud::messaging::ServiceAccount account = loadPushServiceAccount();
        cloud::messaging::PushMessage push;
        push.sendHost = settings.pushSendHost;
        // The credential's own project comes first; the cloud project of the settings serves only
        // when the credential names none.
        push.projectId = account.projectId.isEmpty() ? settings.cloud.projectId : account.projectId;
        push.accessToken = accessToken;
        push.deviceToken = deviceToken;
        push.title = title;
        push.body = body;
        const velnor::http::Response answer = co_await cloud::messaging::sendPushRequest(std::move(push));
        if (logging == PushLogging::Detailed) {
            if (answer.status == 200)
                velnor::logLine(QStringLiteral("Push notification sent successfully."));
            else
                velnor::logLine(QStringLiteral("Failed to send push notification. Status code: ")
                                + QString::number(answer.status) + QStringLiteral(", Body: ")
                                + QString::fromUtf8(answer.body));
        }
    } catch (const std::exception&) {
        // Caught here because notifyUser spawns this task without awaiting it, so the exception
        // would not reach its caller.
        if (logging == PushLogging::Detailed) {
            velnor::logLine(QStringLiteral("Error sending push notification: ") + velnor::currentExceptionText());
            velnor::logLine(QStringLiteral("Stack trace: sendPushMessage > ") + step);
        } else {
            velnor::logLine(QStringLiteral("error"));
        }
    }
}

cloud::Query notificationsFor(const QString& uid, qint64 pageSize)
{
    // Sorted by descending time, so the limit keeps the newest: with pageSize 20, the 20 latest.
    return cloud::firestore()
        ->collection(QStringLiteral("notifications"))
        .where(QStringLiteral("targetUserUid"), QStringLiteral("=="), uid)
        .orderBy(QStringLiteral("timestamp"), true)
        .limit(pageSize);
}

cloud::DocumentReference notificationDocument(const QString& id)
{
    return cloud::firestore()->doc(QStringLiteral("notifications/") + id);
}
