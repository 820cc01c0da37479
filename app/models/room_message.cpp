/*
 * Converts chat messages to and from their stored maps and builds the summary of a room's last
 * message. toMap writes all its keys, while fromMap accepts a map without imageUrl, uidReader or
 * repliedToMessageId. The summary holds its date as local text, which dateOfSendText writes and
 * parseDateOfSend reads.
 */
#include "models/room_message.h"

#include "cloud/core/text_format.h"
#include "models/study_room.h"

cloud::ValueMap Message::toMap() const
{
    cloud::ValueList readers;
    for (const QString& uid : uidReader)
        readers.append(uid);
    cloud::ValueMap map;
    map.insert(QStringLiteral("content"), content);
    map.insert(QStringLiteral("senderUid"), senderUid);
    map.insert(QStringLiteral("timestamp"), timestamp);
    map.insert(QStringLiteral("imageUrl"), imageUrl);
    map.insert(QStringLiteral("sendername"), sendername);
    map.insert(QStringLiteral("uidReader"), readers);
    // A message that is no reply still gets the key, with null; fromMap treats null and an absent
    // key alike.
    map.insert(QStringLiteral("repliedToMessageId"),
               repliedToMessageId ? cloud::Value(*repliedToMessageId) : cloud::Value(nullptr));
    return map;
}

namespace {

// Checks presence only; the kind is checked by the accessor the caller applies. The reference
// points into `data` and must not outlive it.
const cloud::Value& requiredMessageField(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = data.find(key);
    if (!v)
        throw cloud::TypeError(QString(QStringLiteral("missing key ") + key).toStdString());
    return *v;
}

} // namespace

Message Message::fromMap(const QString& id, const cloud::ValueMap& data)
{
    Message m;
    m.id = id;
    m.content = requiredMessageField(data, QStringLiteral("content")).asText();
    m.senderUid = requiredMessageField(data, QStringLiteral("senderUid")).asText();
    m.timestamp = requiredMessageField(data, QStringLiteral("timestamp")).asTimestamp();
    m.sendername = requiredMessageField(data, QStringLiteral("sendername")).asText();
    if (const cloud::Value* v = data.find(QStringLiteral("imageUrl")))
        m.imageUrl = v->asText();
    if (const cloud::Value* v = data.find(QStringLiteral("uidReader")))
        for (const cloud::Value& uid : v->asList())
            m.uidReader << uid.asText();
    if (const cloud::Value* v = data.find(QStringLiteral("repliedToMessageId")); v && !v->isNull())
        m.repliedToMessageId = v->asText();
    return m;
}

QString dateOfSendText(qint64 usecSinceEpoch)
{
    QString text = cloud::isoLocalText(usecSinceEpoch);
    // A fraction of 345000 is cut to 345, while 345678 keeps its six digits.
    if (text.endsWith(QLatin1String("000")))
        text.chop(3);
    return text;
}

QDateTime parseDateOfSend(const QString& text)
{
    // Microseconds beyond the milliseconds are dropped.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Text without a fraction is accepted too, as whole seconds.
    if (dot < 0)
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // dot + 4 keeps the dot and three digits: "08:30:15.123456" is read as "08:30:15.123".
    return QDateTime::fromString(text.left(dot + 4), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString pictureSentText(const QString& countryCode)
{
    return isArabicEdition(countryCode) ? QStringLiteral("تم ارسال صورة") : QStringLiteral("Une photo a été envoyée");
}

cloud::ValueMap lastMessageOf(const Message& message, const QString& countryCode)
{
    cloud::ValueMap map;
    // The picture text only stands in for missing text: a picture with a caption shows the
    // caption, and a message with neither keeps an empty content.
    const QString content = message.content.isEmpty() && !message.imageUrl.isEmpty() ? pictureSentText(countryCode)
                                                                                      : message.content;
    map.insert(QStringLiteral("content"), content);
    map.insert(QStringLiteral("dateOfSend"), dateOfSendText(message.timestamp.toMicros()));
    map.insert(QStringLiteral("uidOfSender"), message.senderUid);
    // Starts empty whatever message.uidReader holds.
    map.insert(QStringLiteral("viewers"), cloud::ValueList{});
    return map;
}
