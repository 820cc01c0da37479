#pragma once
// One study room as read from its document, and the rule that picks the room
// collection of an edition. Rooms are keyed by their creation time in
// milliseconds (13 digits), stored both as the document id and as `roomId`.
#include "cloud/core/value.h"
#include "cloud/firestore/snapshots.h"

#include <QString>
#include <QStringList>
#include <optional>

// The collection that holds the rooms of an edition: "study_rooms" (DZ),
// "study_rooms_morocco" (MA), "study_rooms_france" (FR); nothing for any other
// code, where writes are skipped.
std::optional<QString> roomCollectionFor(const QString& countryCode);
// What the lists and the chat's message stream read: any other code reads the French rooms.
QString roomListCollection(const QString& countryCode);
// What the room lookup reads: any other code reads the Algerian rooms.
QString roomLookupCollection(const QString& countryCode);

// Arabic texts for "DZ" and "MA".
bool isArabicEdition(const QString& countryCode);

struct StudyRoom {
    qint64 roomId = 0;
    QString title;
    QString description;
    QString speciality;
    QString ownerUid;
    QStringList memberUids;
    QStringList joinRequests;
    QStringList notifyUids;
    std::optional<QString> image;
    std::optional<QString> avatarColor;
    std::optional<cloud::ValueMap> lastmessage;

    // A list entry: absent keys take the lists' defaults ("Untitled Room",
    // "General", empty lists). Throws cloud::TypeError for a value of the wrong kind.
    static StudyRoom fromDocument(const cloud::DocumentSnapshot& document);
    // A room read by id: roomId, NjoindRequest (integers) and title,
    // description, speciality, ownerUid (texts) are required; only the lists
    // default to empty. Throws cloud::TypeError otherwise.
    static StudyRoom fromSnapshot(const cloud::DocumentSnapshot& snapshot);

    QString idText() const { return QString::number(roomId); }
    bool isMember(const QString& uid) const { return memberUids.contains(uid); }
};
