#pragma once
// Every write of the study rooms: rooms, join requests, members, messages and
// reports. Built with the document store, the signed-in uid and the edition
// code of the screen that uses it; create one for each use, in a statement of
// its own (not inside a co_await expression).
//
// Membership and request changes run as transactions that read the room
// first: `NjoindRequest` moves only when `joinRequests` changes, and never
// below 0. Owner-only actions are refused to everybody else. Every failure is
// a cloud::Error (or another exception) that reaches the caller, except where
// a function says otherwise.
#include "cloud/firestore/firestore.h"
#include "models/room_message.h"
#include "models/study_room.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

enum class JoinOutcome { Sent, AlreadyRequested, AlreadyMember };
// What handling a request did: Done, or nothing because the requester had
// withdrawn it meanwhile (nobody added, the counter untouched).
enum class RequestOutcome { Done, Withdrawn };

// What a send takes at once, and gives back on failure.
struct OutgoingMessage {
    QString text;                       // as typed; trimmed by the send
    QString picturePath;                // a local picture file, or empty
    std::optional<Message> repliedTo;   // the message answered, if any
};

// Which rooms of the edition's list collection a list reads.
enum class RoomSet {
    Member,    // those whose members hold the user
    Requested, // those the user has a pending join request for
    All,
};

class StudyRoomService {
public:
    // The default app's store and the signed-in uid.
    explicit StudyRoomService(QString countryCode);
    // The default app's store (fails as cloud::firestore() does without one).
    StudyRoomService(QString uid, QString countryCode);
    StudyRoomService(std::shared_ptr<cloud::Firestore> store, QString uid, QString countryCode);
    // Whether the default app is set up, so that a service of its store can be made.
    static bool defaultStoreReady();

    const QString& uid() const { return m_uid; }
    const QString& countryCode() const { return m_countryCode; }
    // The room document; throws cloud::Error("invalid-argument") for an edition without rooms.
    cloud::DocumentReference roomRef(qint64 roomId) const;

    // Writes a new room owned by the user under the current time in
    // milliseconds (toolkit clock), or the next free millisecond when a room
    // of that id exists. Gives the id.
    QCoro::Task<qint64> createRoom(QString title, QString description, QStringList specialities,
                                   QString avatarColor) const;

    // Adds the user's join request. When more than 10 other requests are
    // pending, the owner is notified (waited for; its failures are only logged).
    QCoro::Task<JoinOutcome> joinRoom(qint64 roomId) const;
    // Withdraws the user's request (if still pending), then removes the room
    // from the user's `joinedRooms` (a failure of that is only logged). Gives
    // whether a request was withdrawn.
    QCoro::Task<bool> cancelJoinRequest(qint64 roomId) const;
    // Adds or removes the user in `notifyUids`.
    QCoro::Task<> setNotify(qint64 roomId, bool on) const;
    // Removes the user from `memberUids` and `notifyUids` in one write, then the
    // room from the user's `joinedRooms` (a failure of that is only logged).
    QCoro::Task<> leaveRoom(qint64 roomId) const;
    // Owner only: deletes the room document and gives its members. The rest
    // (account lists, messages) is cleanUpDeletedRoom's.
    QCoro::Task<QStringList> deleteRoom(qint64 roomId) const;
    // After deleteRoom: the room id leaves the owner's `joinedRooms` and
    // `createdRooms` and each member's `joinedRooms`, and the messages are
    // deleted in batches of at most 500. Never fails: each failure is logged.
    QCoro::Task<> cleanUpDeletedRoom(qint64 roomId, QStringList members) const;

    // Owner only. Accept adds the requester to `memberUids` and notifies them
    // (waited for); reject only withdraws the request.
    QCoro::Task<RequestOutcome> acceptJoinRequest(qint64 roomId, QString requester) const;
    QCoro::Task<RequestOutcome> rejectJoinRequest(qint64 roomId, QString requester) const;
    // Owner only: removes the member from `memberUids` and `notifyUids` in one write.
    QCoro::Task<> removeMember(qint64 roomId, QString member) const;

    // Stores the picture (if any) first, then, in one transaction that checks
    // that the room exists and that the user is a member or its owner, the
    // message and the room's `lastmessage`; then notifies the author of the
    // replied-to message (waited for) and the room's `notifyUids` members other
    // than the sender (not waited for). Gives the stored message.
    QCoro::Task<Message> sendMessage(StudyRoom room, OutgoingMessage outgoing, QString senderName) const;
    // Deletes a message (its sender or the room's owner only). When the room's
    // `lastmessage` described it, it is rewritten from the newest remaining
    // message, or removed when none is left.
    QCoro::Task<> deleteMessage(qint64 roomId, Message message) const;
    // Adds a report of the message to `reported_messages`.
    QCoro::Task<> reportMessage(qint64 roomId, Message message) const;

    // The rooms of `set`, in no set order.
    cloud::Query rooms(RoomSet set) const;
    // A page of the rooms of `set`: fewest pending requests first, at most pageSize.
    cloud::Query roomPage(RoomSet set, int pageSize) const;
    // The room numbered `number` as the lookup reads it (StudyRoom::fromSnapshot),
    // or nothing when there is no such room.
    QCoro::Task<std::optional<StudyRoom>> findRoom(qint64 number) const;

    // The live query of the chat: the newest `limit` messages, newest first.
    // Only for a reader that mayRead() the room as stored now: the chat
    // follows chatRoomRef() and listens to its messages only while it may.
    cloud::Query messagesQuery(qint64 roomId, qint64 limit) const;
    // The room document above the chat's messages, which the chat, the room's
    // card and its members page follow.
    cloud::DocumentReference chatRoomRef(qint64 roomId) const;
    // Whether `uid` may read the messages of the stored room: its owner or
    // one of its members. Nobody may read those of a room that is gone.
    static bool mayRead(const cloud::DocumentSnapshot& room, const QString& uid);

private:
    QString collection() const;
    QCoro::Task<QString> storePicture(QString path) const;
    // Removes the room from the user's `joinedRooms`; a failure is logged as failureLine + error.
    QCoro::Task<> forgetJoinedRoom(qint64 roomId, QString failureLine) const;

    std::shared_ptr<cloud::Firestore> m_store;
    QString m_uid;
    QString m_countryCode;
};

// A user's document data; an empty map when it is missing or cannot be read
// (logged as "Error fetching user data: <error>").
QCoro::Task<cloud::ValueMap> getRoomUserData(QString uid);

// The notification texts of the rooms (Arabic for "DZ" and "MA", French otherwise).
QString acceptedNotificationType(const QString& countryCode);
QString acceptedNotificationMessage(const QString& countryCode, const QString& title);
QString replyNotificationMessage(const QString& countryCode, const QString& repliedContent, const QString& title);
QString newMessageNotificationMessage(const QString& countryCode, const QString& text, const QString& title);
