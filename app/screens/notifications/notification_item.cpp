/*
 * Turns a document's fields into a NotificationItem. Each field goes through one lookup that
 * treats a stored null like a missing key, so both take the default, while the kind of a present
 * value is checked by the as...() call that reads it.
 */
#include "screens/notifications/notification_item.h"

#include "cloud/firestore/snapshots.h"
#include "toolkit/clock.h"

namespace {

const cloud::Value* presentField(const cloud::ValueMap& data, const char* key)
{
    const cloud::Value* v = data.find(QString::fromLatin1(key));
    return v && !v->isNull() ? v : nullptr;
}

QString notificationTextOr(const cloud::ValueMap& data, const char* key)
{
    const cloud::Value* v = presentField(data, key);
    return v ? v->asText() : QString();
}

} // namespace

NotificationItem NotificationItem::fromDocument(const cloud::DocumentSnapshot& document)
{
    return fromData(document.data());
}

NotificationItem NotificationItem::fromData(const cloud::ValueMap& data)
{
    NotificationItem item;
    item.type = notificationTextOr(data, "type");
    item.postId = notificationTextOr(data, "postId");
    item.message = notificationTextOr(data, "message");
    const cloud::Value* read = presentField(data, "isRead");
    item.isRead = read ? read->asBool() : false;
    const cloud::Value* time = presentField(data, "timestamp");
    // Without a stored time the item counts as created now, so its row starts with an age near
    // "0s".
    item.timestamp = time ? time->asTimestamp() : cloud::Timestamp::fromDateTime(toolkit::now());
    item.id = notificationTextOr(data, "id");
    return item;
}
