#include "screens/notifications/notification_item.h"

#include "cloud/firestore/snapshots.h"
#include "toolkit/clock.h"

namespace {

const cloud::Value* present(const cloud::ValueMap& data, const char* key)
{
    const cloud::Value* v = data.find(QString::fromLatin1(key));
    return v && !v->isNull() ? v : nullptr;
}

QString textOr(const cloud::ValueMap& data, const char* key)
{
    const cloud::Value* v = present(data, key);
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
    item.type = textOr(data, "type");
    item.postId = textOr(data, "postId");
    item.message = textOr(data, "message");
    const cloud::Value* read = present(data, "isRead");
    item.isRead = read ? read->asBool() : false;
    const cloud::Value* time = present(data, "timestamp");
    item.timestamp = time ? time->asTimestamp() : cloud::Timestamp::fromDateTime(toolkit::now());
    item.id = textOr(data, "id");
    return item;
}
