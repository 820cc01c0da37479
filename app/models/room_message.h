#pragma once
// One chat message of a study room: a document of the room's `messages`
// sub-collection, keyed by an id the store gives it.
#include "cloud/core/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct Message {
    QString id;                 // the document id; not stored as a key
    QString content;
    QString senderUid;
    cloud::Timestamp timestamp;
    QString imageUrl;
    QString sendername;
    QStringList uidReader;
    std::optional<QString> repliedToMessageId;

    // content, senderUid, timestamp, imageUrl, sendername, uidReader,
    // repliedToMessageId (null when no reply), in this order.
    cloud::ValueMap toMap() const;
    // content, senderUid, sendername (texts) and timestamp are required;
    // throws cloud::TypeError when one is missing or of another kind.
    static Message fromMap(const QString& id, const cloud::ValueMap& data);

    QDateTime localTime() const { return timestamp.toDateTime().toLocalTime(); }
};

// The room's `lastmessage` date: local date and time "YYYY-MM-DDTHH:MM:SS.mmm",
// followed by three more digits only when the microseconds are not zero.
QString dateOfSendText(qint64 usecSinceEpoch);
// Reads such a text (3 or 6 fraction digits) as a local date-time; invalid when unreadable.
QDateTime parseDateOfSend(const QString& text);

// The `lastmessage` map of a message: content (or the picture text of the
// edition when there is no text but a picture), dateOfSend, uidOfSender, viewers [].
cloud::ValueMap lastMessageOf(const Message& message, const QString& countryCode);
// "تم ارسال صورة" for "DZ" and "MA", "Une photo a été envoyée" otherwise.
QString pictureSentText(const QString& countryCode);
