/*
 * Picks the room collection for a country code and reads StudyRoom values from documents.
 * roomListCollection and roomLookupCollection build on the same choice and differ only in their
 * fallback. The two readers share readCommon for the lists and the optional parts, but treat
 * absent main fields differently: fromDocument fills in defaults, fromSnapshot throws.
 */
#include "models/study_room.h"

// Codes are compared exactly, so "dz" counts as unknown and gives nothing.
std::optional<QString> roomCollectionFor(const QString& countryCode)
{
    if (countryCode == QLatin1String("DZ"))
        return QStringLiteral("study_rooms");
    if (countryCode == QLatin1String("MA"))
        return QStringLiteral("study_rooms_morocco");
    if (countryCode == QLatin1String("FR"))
        return QStringLiteral("study_rooms_france");
    return std::nullopt;
}

QString roomListCollection(const QString& countryCode)
{
    return roomCollectionFor(countryCode).value_or(QStringLiteral("study_rooms_france"));
}

QString roomLookupCollection(const QString& countryCode)
{
    return roomCollectionFor(countryCode).value_or(QStringLiteral("study_rooms"));
}

bool isArabicEdition(const QString& countryCode)
{
    return countryCode == QLatin1String("DZ") || countryCode == QLatin1String("MA");
}

namespace {

// A null pointer stands for an absent key and gives an empty list, so the result of find() can be
// passed straight in.
QStringList roomTextList(const cloud::Value* value)
{
    QStringList out;
    if (!value)
        return out;
    for (const cloud::Value& v : value->asList())
        out << v.asText();
    return out;
}

// The fallback replaces an absent key only; a stored empty text is returned as it is.
QString roomTextOr(const cloud::ValueMap& data, const QString& key, const QString& fallback)
{
    const cloud::Value* v = data.find(key);
    return v ? v->asText() : fallback;
}

// Keeps an absent key apart from a stored empty text, which a plain QString default would blur.
std::optional<QString> roomOptionalText(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = data.find(key);
    if (!v)
        return std::nullopt;
    return v->asText();
}

// Names the absent key in the error. The reference points into `data`, so the map must outlive its
// use.
const cloud::Value& requiredField(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = data.find(key);
    if (!v)
        throw cloud::TypeError(QString(QStringLiteral("missing key ") + key).toStdString());
    return *v;
}

void readCommon(StudyRoom& room, const cloud::ValueMap& data)
{
    room.memberUids = roomTextList(data.find(QStringLiteral("memberUids")));
    room.joinRequests = roomTextList(data.find(QStringLiteral("joinRequests")));
    room.notifyUids = roomTextList(data.find(QStringLiteral("notifyUids")));
    room.image = roomOptionalText(data, QStringLiteral("image"));
    room.avatarColor = roomOptionalText(data, QStringLiteral("avatarColor"));
    // A stored null counts as no last message; without this test it would reach asMap().
    if (const cloud::Value* last = data.find(QStringLiteral("lastmessage")); last && !last->isNull())
        room.lastmessage = last->asMap();
}

} // namespace

StudyRoom StudyRoom::fromDocument(const cloud::DocumentSnapshot& document)
{
    const cloud::ValueMap& data = document.data();
    StudyRoom room;
    room.title = roomTextOr(data, QStringLiteral("title"), QStringLiteral("Untitled Room"));
    // Without the key, roomId stays 0.
    if (const cloud::Value* id = data.find(QStringLiteral("roomId")))
        room.roomId = id->asInt();
    room.description = roomTextOr(data, QStringLiteral("description"), QString());
    room.speciality = roomTextOr(data, QStringLiteral("speciality"), QStringLiteral("General"));
    room.ownerUid = roomTextOr(data, QStringLiteral("ownerUid"), QString());
    // The result is dropped on purpose: StudyRoom has no such field, and the call serves to reject
    // a value of the wrong kind.
    if (const cloud::Value* n = data.find(QStringLiteral("NjoindRequest")))
        n->asInt();
    readCommon(room, data);
    return room;
}

StudyRoom StudyRoom::fromSnapshot(const cloud::DocumentSnapshot& snapshot)
{
    const cloud::ValueMap& data = snapshot.data();
    StudyRoom room;
    // The required fields are read in this order, and the first one that is absent or of the wrong
    // kind ends the read, so no partly filled room is returned.
    room.roomId = requiredField(data, QStringLiteral("roomId")).asInt();
    // Checked like the others but not kept.
    requiredField(data, QStringLiteral("NjoindRequest")).asInt();
    room.title = requiredField(data, QStringLiteral("title")).asText();
    room.description = requiredField(data, QStringLiteral("description")).asText();
    room.speciality = requiredField(data, QStringLiteral("speciality")).asText();
    room.ownerUid = requiredField(data, QStringLiteral("ownerUid")).asText();
    readCommon(room, data);
    return room;
}
