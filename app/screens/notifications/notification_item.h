#pragma once
// One in-app notification as the list shows it.
#include "cloud/core/value.h"

#include <QString>

namespace cloud {
class DocumentSnapshot;
}

struct NotificationItem {
    QString type;
    QString postId;
    QString message;
    bool isRead = false;
    cloud::Timestamp timestamp;
    QString id;

    // A missing (or null) key takes its default; the timestamp's default is the
    // current time. A present key of another kind throws cloud::TypeError.
    static NotificationItem fromDocument(const cloud::DocumentSnapshot& document);
    static NotificationItem fromData(const cloud::ValueMap& data);
};
