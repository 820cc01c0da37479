#pragma once
// Telling a user of a comment, a reply or a room event: a document in
// `notifications` for the in-app list, and a push message to the device whose
// token the user's `users` document holds.
#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What the caller wants to see of the push message in the log.
enum class PushLogging {
    // The comment thread: "Push notification sent successfully.", the refused
    // status with the answer's body, or the failure with the step it failed in.
    Detailed,
    // The study rooms: the answer is not looked at; a failure logs "error" alone.
    Brief,
};

// Writes notifications/{id} (id a new time-based UUID) with userId, type,
// postId, message, isRead false, timestamp (server time), id, parentCommentId,
// targetUserUid and show, in this order, for a target that has a `users`
// document, and waits for the write. Then, when that document holds a device
// token and a push credential is configured, starts sendPushMessage(token,
// type, message) without waiting for it. Gives the id of the written document;
// nothing when the target has no `users` document or on a failure, which logs
// "Error creating notification: <error>". Never fails towards the caller.
QCoro::Task<std::optional<QString>> notifyUser(QString userId, QString type, QString postId, QString message,
                                               QString parentCommentId, QString targetUserUid, bool show,
                                               PushLogging logging = PushLogging::Detailed);

// The in-app list of uid's notifications, newest first, pageSize at a time.
cloud::Query notificationsFor(const QString& uid, qint64 pageSize);
// notifications/<id>, to mark it read.
cloud::DocumentReference notificationDocument(const QString& id);

// Sends one push message: gets the access token (GetServerKey), then POSTs the
// message to the push service of the credential's project. Nothing is retried
// and nothing fails towards the caller; the outcome is logged as `logging` says.
QCoro::Task<> sendPushMessage(QString deviceToken, QString title, QString body,
                              PushLogging logging = PushLogging::Detailed);
