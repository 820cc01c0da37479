/*
 * Runs study rooms on the cloud store: finding, creating, joining and leaving them, the owner's
 * decisions on requests and members, and the messages inside. A change that depends on what is
 * stored runs as a transaction that reads the room again before it writes; setNotify and leaveRoom
 * only add or remove array elements and need no read. Notifications and account clean-up follow
 * once the room change is committed, so a rerun transaction cannot repeat them. deleteRoom returns
 * the member list that cleanUpDeletedRoom needs, because the room document is gone by then.
 * Several methods read members after a co_await, so the service must outlive its running tasks.
 */
#include "services/study_room_service.h"

#include "cloud/app.h"
#include "cloud/core/text_format.h"
#include "cloud/core/uuid.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/notifications.h"
#include "resources/storage_methods.h"
#include "toolkit/clock.h"
#include "utils/session.h"

#include <QFile>

#include <algorithm>

namespace {

// These are field names as stored in the room documents. Changing one would cut the code off from
// existing rooms.
const QString kNjoind = QStringLiteral("NjoindRequest");
const QString kJoinRequests = QStringLiteral("joinRequests");
const QString kMemberUids = QStringLiteral("memberUids");
const QString kNotifyUids = QStringLiteral("notifyUids");

// A missing field reads as an empty list, so callers can test contains() without a null check.
QStringList snapshotTexts(const cloud::DocumentSnapshot& snap, const QString& key)
{
    const cloud::Value* v = snap.field(key);
    return v ? v->toStringList() : QStringList();
}

// A missing or non-text owner gives an empty string rather than an error; code comparing it with a
// uid has to allow for that.
QString ownerOf(const cloud::DocumentSnapshot& snap)
{
    const cloud::Value* v = snap.field(QStringLiteral("ownerUid"));
    return v && v->isText() ? v->asText() : QString();
}

QString titleOf(const cloud::DocumentSnapshot& snap)
{
    const cloud::Value* v = snap.field(QStringLiteral("title"));
    return v && v->isText() ? v->asText() : QString();
}

// The counter is stored next to joinRequests and not computed from it, so each change of that list
// must also write the counter. A missing field counts as 0; callers clamp the result because the
// stored number could be off.
qint64 pendingCount(const cloud::DocumentSnapshot& snap)
{
    const cloud::Value* v = snap.field(kNjoind);
    return v ? v->toInt(0) : 0;
}

// Throws inside the transaction before a write is queued, so nothing is changed for a room deleted
// meanwhile.
void requireRoom(const cloud::DocumentSnapshot& snap)
{
    if (!snap.exists())
        throw cloud::storeError(QStringLiteral("not-found"), QStringLiteral("The room no longer exists."));
}

// Works on the snapshot the transaction has just read, so the decision rests on the stored owner
// and not on what a screen showed.
void requireOwner(const cloud::DocumentSnapshot& snap, const QString& uid)
{
    if (ownerOf(snap) != uid)
        throw cloud::storeError(QStringLiteral("permission-denied"),
                                QStringLiteral("Only the room's owner may do this."));
}

// arrayUnion and arrayRemove take a list of elements, so a single uid or room id has to be
// wrapped.
cloud::ValueList one(const QString& text)
{
    cloud::ValueList list;
    list.append(text);
    return list;
}

// Whether the room's lastmessage describes this message.
bool describes(const cloud::Value* last, const Message& message)
{
    // A room without a lastmessage describes no message, so deleting a message there leaves the
    // room document as it is.
    if (!last || !last->isMap())
        return false;
    const cloud::ValueMap& map = last->asMap();
    // The match is by sender and formatted send time, not by message id. The stored text must
    // therefore have the format dateOfSendText gives, or the deleted message would not be
    // recognised.
    return map.value(QStringLiteral("uidOfSender")).toString() == message.senderUid
        && map.value(QStringLiteral("dateOfSend")).toString() == dateOfSendText(message.timestamp.toMicros());
}

// A new-message notification, started without waiting for it.
QCoro::Task<> notifyMember(QString sender, QString roomId, QString text, QString thread, QString target)
{
    // The parameters are taken by value on purpose of lifetime: the coroutine frame keeps its own
    // copies, while references would dangle once sendMessage has returned.
    co_await notifyUser(sender, QStringLiteral("reply_message"), roomId, text, thread, target, true, PushLogging::Brief);
}

} // namespace

// Every edition that isArabicEdition does not accept gets the French text; the same split holds
// for the message builders below.
QString acceptedNotificationType(const QString& countryCode)
{
    return isArabicEdition(countryCode) ? QStringLiteral("تم قبول طلب الانضمام")
                                        : QStringLiteral("Votre demande a été acceptée");
}

QString acceptedNotificationMessage(const QString& countryCode, const QString& title)
{
    return (isArabicEdition(countryCode) ? QStringLiteral(" لقد تم قبول طلبكم من طرف مالك غرفة : ")
                                         : QStringLiteral(" Votre demande a été acceptée par le Propriétaire de la salle : "))
        + title;
}

QString replyNotificationMessage(const QString& countryCode, const QString& repliedContent, const QString& title)
{
    if (isArabicEdition(countryCode))
        return QStringLiteral("' تم الرد على رسالتك  ") + repliedContent + QStringLiteral("' في الغرفة : ") + title;
    return QStringLiteral(" Votre message a reçu une réponse ' ") + repliedContent + QStringLiteral("' dans la salle: ")
        + title;
}

QString newMessageNotificationMessage(const QString& countryCode, const QString& text, const QString& title)
{
    if (isArabicEdition(countryCode))
        return QStringLiteral(" رسالة جديدة ") + text + QStringLiteral(" في الغرفة : ") + title;
    return QStringLiteral(" Nouveau message ") + text + QStringLiteral(" dans la salle : ") + title;
}

// The uid is read from the session once, at construction, and the methods then work with that
// stored value.
StudyRoomService::StudyRoomService(QString countryCode)
    : StudyRoomService(cloud::firestore(), session().uid(), std::move(countryCode))
{
}

StudyRoomService::StudyRoomService(QString uid, QString countryCode)
    : StudyRoomService(cloud::firestore(), std::move(uid), std::move(countryCode))
{
}

StudyRoomService::StudyRoomService(std::shared_ptr<cloud::Firestore> store, QString uid, QString countryCode)
    : m_store(std::move(store)), m_uid(std::move(uid)), m_countryCode(std::move(countryCode))
{
}

bool StudyRoomService::defaultStoreReady()
{
    return cloud::defaultApp() != nullptr;
}

// An edition without a room collection throws here, before a path is built. Coroutines that call
// this deliver the error when their task is awaited; roomRef itself throws directly.
QString StudyRoomService::collection() const
{
    const auto name = roomCollectionFor(m_countryCode);
    if (!name)
        throw cloud::Error(QStringLiteral("invalid-argument"),
                           QStringLiteral("No study rooms for the edition \"%1\".").arg(m_countryCode));
    return *name;
}

// The document id is the room number in plain decimal, so room 1700000000000 is the document
// "1700000000000".
cloud::DocumentReference StudyRoomService::roomRef(qint64 roomId) const
{
    return m_store->collection(collection()).doc(QString::number(roomId));
}

// Newest first: with a limit of 1 this gives the latest message, which deleteMessage relies on.
cloud::Query StudyRoomService::messagesQuery(qint64 roomId, qint64 limit) const
{
    return m_store->collection(roomListCollection(m_countryCode))
        .doc(QString::number(roomId))
        .collection(QStringLiteral("messages"))
        .orderBy(QStringLiteral("timestamp"), true)
        .limit(limit);
}

cloud::DocumentReference StudyRoomService::chatRoomRef(qint64 roomId) const
{
    return m_store->collection(roomListCollection(m_countryCode)).doc(QString::number(roomId));
}

// Member and Requested filter by this player's uid in the matching array; another set gets the
// whole list unfiltered.
cloud::Query StudyRoomService::rooms(RoomSet set) const
{
    cloud::Query q = m_store->collection(roomListCollection(m_countryCode));
    if (set == RoomSet::Member)
        q = q.where(kMemberUids, QStringLiteral("array-contains"), m_uid);
    else if (set == RoomSet::Requested)
        q = q.where(kJoinRequests, QStringLiteral("array-contains"), m_uid);
    return q;
}

// Rooms with the fewest pending requests come first. Firestore leaves documents without the
// ordering field out of the result, so a room must carry the counter even at 0, as createRoom
// stores it. Combined with an array filter, this order also needs a composite index.
cloud::Query StudyRoomService::roomPage(RoomSet set, int pageSize) const
{
    return rooms(set).orderBy(kNjoind).limit(pageSize);
}

// An unknown number gives nullopt, while a failed read throws, so the caller can tell the two
// apart.
QCoro::Task<std::optional<StudyRoom>> StudyRoomService::findRoom(qint64 number) const
{
    const auto ref = m_store->collection(roomLookupCollection(m_countryCode)).doc(QString::number(number));
    const cloud::DocumentSnapshot snap = co_await ref.get();
    if (!snap.exists())
        co_return std::nullopt;
    co_return StudyRoom::fromSnapshot(snap);
}

// Reads from the default store, not from a service's own. A failed read is logged and ends in an
// empty map, so callers must cope with missing keys instead of catching an error.
QCoro::Task<cloud::ValueMap> getRoomUserData(QString uid)
{
    try {
        const auto ref = cloud::firestore()->doc(QStringLiteral("users/") + uid);
        const cloud::DocumentSnapshot snap = co_await ref.get();
        co_return snap.data();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching user data: ") + velnor::currentExceptionText());
    }
    co_return cloud::ValueMap();
}

bool StudyRoomService::mayRead(const cloud::DocumentSnapshot& room, const QString& uid)
{
    // The empty uid is refused first because ownerOf gives an empty string for a room without an
    // owner, and the two would otherwise compare equal.
    if (!room.exists() || uid.isEmpty())
        return false;
    return ownerOf(room) == uid || snapshotTexts(room, kMemberUids).contains(uid);
}

QCoro::Task<qint64> StudyRoomService::createRoom(QString title, QString description, QStringList specialities,
                                                 QString avatarColor) const
{
    const QString uid = m_uid;
    auto rooms = m_store->collection(collection());
    // Taken once outside the transaction, so a rerun probes the same range of ids again.
    const qint64 base = toolkit::now().toMSecsSinceEpoch();
    cloud::ValueMap doc;
    doc.insert(QStringLiteral("title"), title.trimmed());
    // Only a placeholder: the transaction puts the real id in once it has found a free one.
    doc.insert(QStringLiteral("roomId"), qint64(0));
    doc.insert(QStringLiteral("description"), description.trimmed());
    doc.insert(QStringLiteral("speciality"), specialities.join(QStringLiteral(", ")));
    doc.insert(QStringLiteral("ownerUid"), uid);
    // The owner is also the first member, so the Member query finds the room for its creator too.
    doc.insert(kMemberUids, one(uid));
    doc.insert(kJoinRequests, cloud::ValueList{});
    doc.insert(kNjoind, qint64(0));
    doc.insert(kNotifyUids, cloud::ValueList{});
    doc.insert(QStringLiteral("avatarColor"), avatarColor);
    // A coroutine lambda keeps its captures in the closure object, not in the coroutine frame.
    // Holding it in a named local keeps them alive through the await below; the other transactions
    // here follow the same pattern.
    auto create = [rooms, base, doc](cloud::Transaction t) -> QCoro::Task<qint64> {
        // The id is the creation millisecond; a taken one moves to the next.
        for (qint64 id = base; id < base + 1000; ++id) {
            // With base 5000 and documents 5000 and 5001 taken, the third pass uses 5002. At most
            // 1000 ids are tried, base to base + 999. Reading each one in the transaction keeps
            // two rooms created in the same millisecond from sharing an id: the later one reruns
            // and sees the first.
            const auto ref = rooms.doc(QString::number(id));
            const cloud::DocumentSnapshot snap = co_await t.get(ref);
            if (snap.exists())
                continue;
            // A fresh copy for each run, since the captured template is const and must stay
            // unchanged for a rerun.
            cloud::ValueMap data = doc;
            data.insert(QStringLiteral("roomId"), id);
            t.set(ref, data);
            co_return id;
        }
        throw cloud::storeError(QStringLiteral("resource-exhausted"), QStringLiteral("No free room number."));
    };
    const qint64 id = co_await m_store->runTransaction(create);
    co_return id;
}

// Adds the player's uid to the room's requests, or reports why that was not needed. The outcome is
// carried out of the transaction in Seen, together with the owner and title for the notice.
QCoro::Task<JoinOutcome> StudyRoomService::joinRoom(qint64 roomId) const
{
    const QString uid = m_uid;
    const auto ref = roomRef(roomId);
    struct Seen {
        JoinOutcome outcome = JoinOutcome::Sent;
        qsizetype othersPending = 0;
        QString owner;
        QString title;
    };
    auto join = [ref, uid](cloud::Transaction t) -> QCoro::Task<Seen> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        requireRoom(snap);
        Seen seen;
        seen.owner = ownerOf(snap);
        seen.title = titleOf(snap);
        const QStringList requests = snapshotTexts(snap, kJoinRequests);
        // Counted before this player's uid is added, so for a new request it is the number of
        // other players waiting.
        seen.othersPending = requests.size();
        // Membership is tested before the request list, so a uid found in both counts as a member
        // and no new request is written.
        if (snapshotTexts(snap, kMemberUids).contains(uid)) {
            seen.outcome = JoinOutcome::AlreadyMember;
            co_return seen;
        }
        if (requests.contains(uid)) {
            seen.outcome = JoinOutcome::AlreadyRequested;
            co_return seen;
        }
        cloud::ValueMap change;
        change.insert(kJoinRequests, cloud::FieldValue::arrayUnion(one(uid)));
        // A stored count of -2 is lifted to 0 first and becomes 1; a count of 4 becomes 5.
        change.insert(kNjoind, std::max<qint64>(0, pendingCount(snap)) + 1);
        t.update(ref, change);
        co_return seen;
    };
    const Seen seen = co_await m_store->runTransaction(join);
    // The owner is reminded from the twelfth waiting player on: with 10 already waiting nothing is
    // sent, with 11 it is, and again for each new request while the list stays that long. Repeated
    // requests do not get here because their outcome is not Sent.
    if (seen.outcome == JoinOutcome::Sent && seen.othersPending > 10) {
        const bool ar = isArabicEdition(m_countryCode);
        const QString type = ar ? QStringLiteral("طلبات الانضمام") : QStringLiteral("Demandes de Rejoindres");
        const QString message
            = (ar ? QStringLiteral("الرجاء قبول او رفض الطلبات المتراكمة في الغرفة التي تملكها : ")
                  : QStringLiteral("Veuillez accepter ou rejeter les demandes accumulées dans votre salle d'etude : "))
            + seen.title;
        co_await notifyUser(uid, type, QString(), message, QString(), seen.owner, true, PushLogging::Brief);
    }
    co_return seen.outcome;
}

// Returns whether a request was really withdrawn. False means the uid was not in the list, for
// example because the owner had already decided.
QCoro::Task<bool> StudyRoomService::cancelJoinRequest(qint64 roomId) const
{
    const QString uid = m_uid;
    const auto ref = roomRef(roomId);
    auto cancel = [ref, uid](cloud::Transaction t) -> QCoro::Task<bool> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        requireRoom(snap);
        if (!snapshotTexts(snap, kJoinRequests).contains(uid))
            co_return false;
        cloud::ValueMap change;
        change.insert(kJoinRequests, cloud::FieldValue::arrayRemove(one(uid)));
        // Stops at 0, so a counter that is already too low cannot go negative: 3 becomes 2, and 0
        // stays 0.
        change.insert(kNjoind, std::max<qint64>(0, pendingCount(snap) - 1));
        t.update(ref, change);
        co_return true;
    };
    const bool withdrawn = co_await m_store->runTransaction(cancel);
    // Runs even when nothing was withdrawn, so the room id is also taken off the player's account
    // in that case.
    co_await forgetJoinedRoom(roomId, QStringLiteral("Error canceling join request: "));
    co_return withdrawn;
}

// Adding a uid twice or removing an absent one changes nothing, so repeated calls are harmless.
// Membership is not checked here; sendMessage drops uids that are neither members nor the owner
// when it picks its targets.
QCoro::Task<> StudyRoomService::setNotify(qint64 roomId, bool on) const
{
    cloud::ValueMap change;
    change.insert(kNotifyUids, on ? cloud::FieldValue::arrayUnion(one(m_uid)) : cloud::FieldValue::arrayRemove(one(m_uid)));
    co_await roomRef(roomId).update(change);
}

QCoro::Task<> StudyRoomService::leaveRoom(qint64 roomId) const
{
    cloud::ValueMap change;
    // Both arrays change in one update, so the player does not stay in notifyUids after leaving.
    // The pending requests are not touched.
    change.insert(kMemberUids, cloud::FieldValue::arrayRemove(one(m_uid)));
    change.insert(kNotifyUids, cloud::FieldValue::arrayRemove(one(m_uid)));
    co_await roomRef(roomId).update(change);
    co_await forgetJoinedRoom(roomId, QStringLiteral("Error leaving room: "));
}

QCoro::Task<> StudyRoomService::forgetJoinedRoom(qint64 roomId, QString failureLine) const
{
    // The room itself has changed already; a failure here is only logged.
    try {
        cloud::ValueMap account;
        // joinedRooms holds the room ids as text, and arrayRemove matches equal values, so passing
        // the number itself would remove nothing.
        account.insert(QStringLiteral("joinedRooms"), cloud::FieldValue::arrayRemove(one(QString::number(roomId))));
        co_await m_store->doc(QStringLiteral("users/") + m_uid).update(account);
    } catch (const std::exception&) {
        velnor::logLine(failureLine + velnor::currentExceptionText());
    }
}

// Deletes only the room document. In Firestore its messages subcollection survives that, and the
// members' accounts still name the room, so the returned uids are to be passed on to
// cleanUpDeletedRoom.
QCoro::Task<QStringList> StudyRoomService::deleteRoom(qint64 roomId) const
{
    const QString uid = m_uid;
    const auto ref = roomRef(roomId);
    auto remove = [ref, uid](cloud::Transaction t) -> QCoro::Task<QStringList> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        requireRoom(snap);
        requireOwner(snap, uid);
        t.del(ref);
        co_return snapshotTexts(snap, kMemberUids);
    };
    const QStringList members = co_await m_store->runTransaction(remove);
    co_return members;
}

// Meant to run after deleteRoom has succeeded, as it does not check the owner itself. Each step
// catches its own errors and logs them, so one failed account does not keep the others or the
// messages from being handled.
QCoro::Task<> StudyRoomService::cleanUpDeletedRoom(qint64 roomId, QStringList members) const
{
    const QString idText = QString::number(roomId);
    const cloud::Value removeId = cloud::FieldValue::arrayRemove(one(idText));
    try {
        cloud::ValueMap owner;
        owner.insert(QStringLiteral("joinedRooms"), removeId);
        owner.insert(QStringLiteral("createdRooms"), removeId);
        co_await m_store->doc(QStringLiteral("users/") + m_uid).update(owner);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error deleting room: ") + velnor::currentExceptionText());
    }
    for (const QString& member : members) {
        // The owner is normally in the member list too, but that account was handled above,
        // together with createdRooms.
        if (member == m_uid)
            continue;
        try {
            cloud::ValueMap account;
            account.insert(QStringLiteral("joinedRooms"), removeId);
            co_await m_store->doc(QStringLiteral("users/") + member).update(account);
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Error deleting room: ") + velnor::currentExceptionText());
        }
    }
    // The messages, in batches the store accepts at once.
    try {
        const auto messages = m_store->collection(collection()).doc(idText).collection(QStringLiteral("messages"));
        for (;;) {
            const auto page = messages.limit(500);
            // Each pass queries from the start again, which moves forward only because the
            // previous batch has been committed and its documents are gone.
            const cloud::QuerySnapshot snap = co_await page.get();
            if (snap.isEmpty())
                break;
            cloud::WriteBatch batch = m_store->batch();
            for (const cloud::DocumentSnapshot& doc : snap.docs())
                batch.del(doc.reference());
            co_await batch.commit();
            // A short page is the last one. 1200 messages take passes of 500, 500 and 200 and then
            // stop; 1000 take two full passes and a third read that comes back empty.
            if (snap.size() < 500)
                break;
        }
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error deleting room: ") + velnor::currentExceptionText());
    }
}

// Moves the requester from the request list to the members. Both arrays and the counter go into
// one update, so a reader does not see the player in neither list or in both.
QCoro::Task<RequestOutcome> StudyRoomService::acceptJoinRequest(qint64 roomId, QString requester) const
{
    const QString uid = m_uid;
    const auto ref = roomRef(roomId);
    struct Seen {
        RequestOutcome outcome = RequestOutcome::Done;
        QString title;
    };
    auto accept = [ref, uid, requester](cloud::Transaction t) -> QCoro::Task<Seen> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        requireRoom(snap);
        requireOwner(snap, uid);
        Seen seen;
        seen.title = titleOf(snap);
        // A request withdrawn or decided since the owner's screen loaded must not make the player
        // a member, nor lower the counter a second time.
        if (!snapshotTexts(snap, kJoinRequests).contains(requester)) {
            seen.outcome = RequestOutcome::Withdrawn;
            co_return seen;
        }
        cloud::ValueMap change;
        change.insert(kMemberUids, cloud::FieldValue::arrayUnion(one(requester)));
        change.insert(kJoinRequests, cloud::FieldValue::arrayRemove(one(requester)));
        change.insert(kNjoind, std::max<qint64>(0, pendingCount(snap) - 1));
        t.update(ref, change);
        co_return seen;
    };
    const Seen seen = co_await m_store->runTransaction(accept);
    // Sent after the commit and only for a real acceptance; the Withdrawn outcome sends nothing.
    if (seen.outcome == RequestOutcome::Done)
        co_await notifyUser(QString(), acceptedNotificationType(m_countryCode), QString(),
                            acceptedNotificationMessage(m_countryCode, seen.title), QString(), requester, true,
                            PushLogging::Brief);
    co_return seen.outcome;
}

// The counterpart of acceptJoinRequest: the uid and the count go down together, but the member
// list stays and no notification is sent.
QCoro::Task<RequestOutcome> StudyRoomService::rejectJoinRequest(qint64 roomId, QString requester) const
{
    const QString uid = m_uid;
    const auto ref = roomRef(roomId);
    auto reject = [ref, uid, requester](cloud::Transaction t) -> QCoro::Task<RequestOutcome> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        requireRoom(snap);
        requireOwner(snap, uid);
        if (!snapshotTexts(snap, kJoinRequests).contains(requester))
            co_return RequestOutcome::Withdrawn;
        cloud::ValueMap change;
        change.insert(kJoinRequests, cloud::FieldValue::arrayRemove(one(requester)));
        change.insert(kNjoind, std::max<qint64>(0, pendingCount(snap) - 1));
        t.update(ref, change);
        co_return RequestOutcome::Done;
    };
    const RequestOutcome outcome = co_await m_store->runTransaction(reject);
    co_return outcome;
}

// The owner check and the write share a transaction, so they apply to the same state of the room.
// A uid that is not a member is simply removed from nothing.
QCoro::Task<> StudyRoomService::removeMember(qint64 roomId, QString member) const
{
    const QString uid = m_uid;
    const auto ref = roomRef(roomId);
    auto remove = [ref, uid, member](cloud::Transaction t) -> QCoro::Task<> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        requireRoom(snap);
        requireOwner(snap, uid);
        cloud::ValueMap change;
        change.insert(kMemberUids, cloud::FieldValue::arrayRemove(one(member)));
        change.insert(kNotifyUids, cloud::FieldValue::arrayRemove(one(member)));
        t.update(ref, change);
    };
    co_await m_store->runTransaction(remove);
}

// Returns the address of the stored picture. The DZ edition hands the path to StorageMethods; the
// others read the whole file into memory and upload its bytes.
QCoro::Task<QString> StudyRoomService::storePicture(QString path) const
{
    if (m_countryCode == QLatin1String("DZ")) {
        StorageMethods storage;
        const QString address = co_await storage.uploadImageToStorage(QStringLiteral("messages"), path, true);
        co_return address;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cloud::Error(QStringLiteral("storage/unknown"), QStringLiteral("Cannot read the picture: ") + path);
    const QByteArray bytes = file.readAll();
    const QString address = co_await uploadCompressedImageToCdn(bytes, QStringLiteral("rooms"));
    // On this route an empty address means the upload failed. It is turned into an exception so
    // that sendMessage stops before it writes a message.
    if (address.isEmpty())
        throw cloud::Error(QStringLiteral("storage/unknown"), QStringLiteral("The picture could not be stored."));
    co_return address;
}

// Checks the input, stores the picture, writes the message with the room's lastmessage, and then
// notifies. The returned message carries the id, time and picture address that were stored.
QCoro::Task<Message> StudyRoomService::sendMessage(StudyRoom room, OutgoingMessage outgoing, QString senderName) const
{
    const QString uid = m_uid;
    const QString countryCode = m_countryCode;
    const auto ref = roomRef(room.roomId);
    Message message;
    message.content = outgoing.text.trimmed();
    message.senderUid = uid;
    message.timestamp = cloud::Timestamp::fromMicros(cloud::nowMicros());
    message.sendername = senderName;
    if (outgoing.repliedTo)
        message.repliedToMessageId = outgoing.repliedTo->id;
    // The text was trimmed above, so one of spaces only counts as empty; it is accepted when a
    // picture goes with it.
    if (message.content.isEmpty() && outgoing.picturePath.isEmpty())
        throw cloud::Error(QStringLiteral("invalid-argument"), QStringLiteral("Nothing to send."));

    // The picture first, so that no message is ever stored without it.
    if (!outgoing.picturePath.isEmpty())
        message.imageUrl = co_await storePicture(outgoing.picturePath);

    // doc() without a name picks a new id locally and writes nothing, so the id is known before
    // the transaction and stays the same if that reruns.
    const auto messageRef = ref.collection(QStringLiteral("messages")).doc();
    message.id = messageRef.id();
    const cloud::ValueMap data = message.toMap();
    const cloud::ValueMap last = lastMessageOf(message, countryCode);
    auto store = [ref, messageRef, uid, data, last](cloud::Transaction t) -> QCoro::Task<QStringList> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        requireRoom(snap);
        const QString owner = ownerOf(snap);
        const QStringList members = snapshotTexts(snap, kMemberUids);
        // The owner may write even when missing from memberUids; others must still be members at
        // the moment of storing.
        if (owner != uid && !members.contains(uid))
            throw cloud::storeError(QStringLiteral("permission-denied"),
                                    QStringLiteral("Only the room's members may write in it."));
        // The message and the room's lastmessage are committed together, so the room list cannot
        // show a message that was not stored.
        t.set(messageRef, data);
        cloud::ValueMap change;
        change.insert(QStringLiteral("lastmessage"), last);
        t.update(ref, change);
        // Who is told: notifyUids as stored now, still members (or the owner), never the sender.
        QStringList targets;
        // With sender a, owner d, members a and b, and notifyUids a, b, b, c, the result is just
        // b: a is the sender, the second b a duplicate, and c no longer a member.
        for (const QString& target : snapshotTexts(snap, kNotifyUids))
            if (target != uid && (target == owner || members.contains(target)) && !targets.contains(target))
                targets << target;
        co_return targets;
    };
    const QStringList targets = co_await m_store->runTransaction(store);

    const QString roomIdText = room.idText();
    // The author of the message replied to is told directly, whether or not that uid is in
    // notifyUids. This notification is awaited, unlike those below.
    if (outgoing.repliedTo) {
        co_await notifyUser(uid, QStringLiteral("reply_message"), roomIdText,
                            replyNotificationMessage(countryCode, outgoing.repliedTo->content, room.title),
                            outgoing.repliedTo->id, outgoing.repliedTo->senderUid, true, PushLogging::Brief);
    }
    // One thread id is made before the loop and shared by all notifications of this message.
    const QString thread = cloud::uuidV4();
    const QString text = newMessageNotificationMessage(countryCode, message.content, room.title);
    for (const QString& target : targets)
        velnor::spawn(notifyMember(uid, roomIdText, text, thread, target), QStringLiteral("Error creating notification"));
    co_return message;
}

// Works in two transactions: the first deletes the message and finds out whether the room's
// lastmessage described it, the second replaces that description. The search for the replacement
// lies between them.
QCoro::Task<> StudyRoomService::deleteMessage(qint64 roomId, Message message) const
{
    const QString uid = m_uid;
    const auto ref = roomRef(roomId);
    const auto messageRef = ref.collection(QStringLiteral("messages")).doc(message.id);
    auto remove = [ref, messageRef, uid](cloud::Transaction t) -> QCoro::Task<std::optional<Message>> {
        const cloud::DocumentSnapshot room = co_await t.get(ref);
        // Both reads come before the delete, since Firestore transactions require reads to precede
        // writes.
        const cloud::DocumentSnapshot stored = co_await t.get(messageRef);
        if (!stored.exists())
            co_return std::nullopt;
        const Message m = Message::fromMap(stored.id(), stored.data());
        // The sender is taken from the stored message, not from the one passed in, so the caller's
        // copy cannot decide who may delete.
        if (m.senderUid != uid && ownerOf(room) != uid)
            throw cloud::storeError(QStringLiteral("permission-denied"),
                                    QStringLiteral("Only its sender or the room's owner may delete a message."));
        t.del(messageRef);
        // nullopt here means the room needs no repair, although the message is deleted; the same
        // value is returned above when it was already gone.
        if (!describes(room.field(QStringLiteral("lastmessage")), m))
            co_return std::nullopt;
        co_return m;
    };
    const std::optional<Message> deletedLast = co_await m_store->runTransaction(remove);
    if (!deletedLast)
        co_return;

    // The room's last message was the deleted one: describe the newest remaining one instead.
    std::optional<cloud::ValueMap> replacement;
    // Queried after the delete has been committed, so the deleted message cannot come back as the
    // newest one.
    const auto newest = messagesQuery(roomId, 1);
    const cloud::QuerySnapshot remaining = co_await newest.get();
    if (!remaining.isEmpty()) {
        const cloud::DocumentSnapshot& doc = remaining.docs().first();
        replacement = lastMessageOf(Message::fromMap(doc.id(), doc.data()), m_countryCode);
    }
    const Message gone = *deletedLast;
    auto rewrite = [ref, gone, replacement](cloud::Transaction t) -> QCoro::Task<> {
        // The room is read again because the query ran outside a transaction and the replacement
        // may be out of date by now.
        const cloud::DocumentSnapshot room = co_await t.get(ref);
        // A newer send has written its own value meanwhile: that one stays.
        if (!room.exists() || !describes(room.field(QStringLiteral("lastmessage")), gone))
            co_return;
        cloud::ValueMap change;
        // With no message left the field is removed altogether, so that the room does not keep
        // describing a deleted one.
        change.insert(QStringLiteral("lastmessage"),
                      replacement ? cloud::Value(*replacement) : cloud::FieldValue::deleteField());
        t.update(ref, change);
    };
    co_await m_store->runTransaction(rewrite);
}

// Copies the message into the report, which therefore stays readable after the message itself is
// deleted. Each call adds a new document, so reporting a message twice gives two reports.
QCoro::Task<> StudyRoomService::reportMessage(qint64 roomId, Message message) const
{
    cloud::ValueMap report;
    report.insert(QStringLiteral("content"), message.content);
    report.insert(QStringLiteral("imageUrl"), message.imageUrl);
    report.insert(QStringLiteral("messageId"), message.id);
    report.insert(QStringLiteral("senderUid"), message.senderUid);
    report.insert(QStringLiteral("sendername"), message.sendername);
    report.insert(QStringLiteral("roomID"), roomId);
    // The space in this key is part of the stored field name; altering it would split new reports
    // from existing ones. It holds the message's own send time, while Report_timestamp is filled
    // in by the server.
    report.insert(QStringLiteral("send_ timestamp"), message.timestamp);
    report.insert(QStringLiteral("Report_timestamp"), cloud::FieldValue::serverTimestamp());
    report.insert(QStringLiteral("status"), QStringLiteral("pending"));
    co_await m_store->collection(QStringLiteral("reported_messages")).add(report);
}
