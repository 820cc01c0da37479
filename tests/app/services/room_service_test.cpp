// The writer of rooms: creation, join requests, membership, owner-only
// actions and deletion, against the local store; races from other processes.
#include "rooms_support.h"

#include "models/room_message.h"
#include "toolkit/clock.h"

#include <QProcess>
#include "test_paths.h"

namespace {

// A room's id is the creation time in milliseconds since the epoch, so this value serves as a
// clock reading, a room id and a document name.
constexpr qint64 kServiceRoom = 1735689600000; // 2025-01-01T00:00:00Z
// Must spell the same number as kServiceRoom, because tests write the document through this path
// and call the service with the id.
const QString kServiceRoomPath = QStringLiteral("study_rooms/1735689600000");

} // namespace

// Lets one test act as several accounts: each call of as() builds a service for another uid, and
// the stored room is then read directly to see what the calls left behind.
class RoomServiceTest : public RoomsTest {
protected:
    // The default edition, DZ, keeps its rooms in study_rooms, which is where kServiceRoomPath
    // points. Pass another code only together with a path in that edition's collection.
    StudyRoomService as(const QString& uid, const QString& code = QStringLiteral("DZ"))
    {
        return StudyRoomService(cloud::firestore(), uid, code);
    }
    // Reads the stored counter itself, not the length of joinRequests, so that tests can compare
    // the two. The field name must stay spelled as it is in the documents, and the room must exist
    // because the result of doc() is dereferenced directly.
    qint64 pending(const QString& path = kServiceRoomPath) { return doc(path)->value("NjoindRequest").asInt(); }
};

TEST_F(RoomServiceTest, CreatedDocumentPerEditionAndSpecialities)
{
    const QStringList nine = {"تقني رياضي هندسة ميكانيكية", "تقني رياضي تخصص هندسة كهربائية",
                              "تقني رياضي تخصص هندسة طرائق", "تقني رياضي هندسة مدنية", "رياضيات", "علوم تجريبية",
                              "تسيير و اقتصاد", "اداب و فلسفة", "لغات اجنبية"};
    struct Case {
        QString code;
        QStringList specialities;
        QString collection;
        QString speciality;
    };
    // The edition picks the collection, and the list of specialities is stored as one text joined
    // with ", ". An empty list gives an empty text, not a missing field.
    const Case cases[] = {
        {"DZ", nine, "study_rooms", nine.join(", ")},
        {"DZ", {"رياضيات", "علوم تجريبية"}, "study_rooms", "رياضيات, علوم تجريبية"},
        {"DZ", {}, "study_rooms", ""},
        {"MA", {}, "study_rooms_morocco", ""},
        {"FR", {}, "study_rooms_france", ""},
    };
    // Declared before the scope that points to it, so it is destroyed after it.
    toolkit::FakeClock clock(QDateTime::fromMSecsSinceEpoch(kServiceRoom, Qt::UTC));
    toolkit::ScopedClock scoped(&clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.code + " " + c.speciality).toStdString());
        // Gives each case a millisecond of its own: 1735689600010, then 1735689600020 and so on.
        // Without the step the second DZ case would find its id taken and get the next one, and
        // the comparison with the clock would fail.
        clock.advanceMs(10);
        // The blanks, tab and newline around the texts must be gone from the stored title and
        // description.
        const qint64 id = wait(as(me, c.code).createRoom("  Maths  ", "\tAnalysis\n", c.specialities, "9C27B0"));
        EXPECT_EQ(id, clock.now().toMSecsSinceEpoch());
        EXPECT_EQ(QString::number(id).size(), 13);
        const auto d = doc(c.collection + "/" + QString::number(id));
        ASSERT_TRUE(d.has_value());
        // Compares order as well as names, so a field that is added, renamed or moved fails here.
        EXPECT_EQ(d->keys(), QStringList({"title", "roomId", "description", "speciality", "ownerUid", "memberUids",
                                          "joinRequests", "NjoindRequest", "notifyUids", "avatarColor"}));
        EXPECT_EQ(d->value("title"), cloud::Value("Maths"));
        EXPECT_EQ(d->value("roomId"), cloud::Value(id));
        EXPECT_EQ(d->value("description"), cloud::Value("Analysis"));
        EXPECT_EQ(d->value("speciality"), cloud::Value(c.speciality));
        // The creator is a member from the start, with no request to accept, but is not signed up
        // for notifications.
        EXPECT_EQ(d->value("memberUids").toStringList(), QStringList{me});
        EXPECT_EQ(d->value("NjoindRequest"), cloud::Value(0));
        EXPECT_TRUE(d->value("notifyUids").toStringList().isEmpty());
    }
    // The account's room lists are not touched.
    EXPECT_TRUE(texts("users/" + me, "createdRooms").isEmpty());
}

TEST_F(RoomServiceTest, CreationInATakenMillisecondTakesTheNextOneAndReplacesNothing)
{
    // The clock is never advanced, so both creations read the same millisecond even though
    // different users make them.
    toolkit::FakeClock clock(QDateTime::fromMSecsSinceEpoch(kServiceRoom, Qt::UTC));
    toolkit::ScopedClock scoped(&clock);
    const qint64 first = wait(as(me).createRoom("First", "one", {}, "0088cc"));
    const qint64 second = wait(as("other").createRoom("Second", "two", {}, "0088cc"));
    EXPECT_EQ(first, kServiceRoom);
    // 1735689600000 is taken by the first room, so the second gets 1735689600001.
    EXPECT_EQ(second, kServiceRoom + 1);
    EXPECT_EQ(doc(kServiceRoomPath)->value("title"), cloud::Value("First"));
    EXPECT_EQ(doc("study_rooms/1735689600001")->value("ownerUid"), cloud::Value("other"));

    // An edition without rooms writes nothing and says so.
    EXPECT_EQ(failureCode(as(me, "TN").createRoom("T", "D", {}, "0088cc")), "invalid-argument");
}

TEST_F(RoomServiceTest, JoinAndCancelMoveTheCounterOnlyWhenTheListChanges)
{
    addUser("owner");
    // The account already lists the room under joinedRooms, so the empty list checked after the
    // cancel means an entry was taken out, not that there never was one.
    addUser("asker", {QString::number(kServiceRoom)});
    setDoc(kServiceRoomPath, roomData(kServiceRoom, "owner", {"owner"}));
    auto asker = as("asker");

    EXPECT_EQ(wait(asker.joinRoom(kServiceRoom)), JoinOutcome::Sent);
    // The repeated join must leave both the list and the counter alone: one asker and a count of
    // 1, not 2.
    EXPECT_EQ(wait(asker.joinRoom(kServiceRoom)), JoinOutcome::AlreadyRequested);
    EXPECT_EQ(texts(kServiceRoomPath, "joinRequests"), QStringList{"asker"});
    EXPECT_EQ(pending(), 1);

    EXPECT_TRUE(wait(asker.cancelJoinRequest(kServiceRoom)));
    EXPECT_FALSE(wait(asker.cancelJoinRequest(kServiceRoom))); // a second cancel: nothing below 0
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(texts("users/asker", "joinedRooms").isEmpty());

    // A join after a cancel is a new request, not "already requested".
    EXPECT_EQ(wait(asker.joinRoom(kServiceRoom)), JoinOutcome::Sent);
    EXPECT_EQ(pending(), 1);
    // A member has nothing to ask for.
    EXPECT_EQ(wait(as("owner").joinRoom(kServiceRoom)), JoinOutcome::AlreadyMember);
    EXPECT_EQ(pending(), 1);

    // A counter that drifted below its list is never taken below 0.
    cloud::ValueMap drifted = roomData(kServiceRoom, "owner", {"owner"}, {"asker"});
    // The list holds one asker while the counter says 0. Cancelling still returns true because the
    // list changes, but the counter stays at 0 instead of going to -1.
    drifted.insert("NjoindRequest", 0);
    setDoc(kServiceRoomPath, drifted);
    EXPECT_TRUE(wait(asker.cancelJoinRequest(kServiceRoom)));
    EXPECT_EQ(pending(), 0);
}

TEST_F(RoomServiceTest, OwnerHandlesRequestsAndWithdrawnOnesAddNobody)
{
    addUser("owner");
    addUser("a");
    addUser("b");
    setDoc(kServiceRoomPath, roomData(kServiceRoom, "owner", {"owner"}, {"a", "b"}));
    auto owner = as("owner");

    // Accepting moves the uid from joinRequests to the end of memberUids and lowers the counter in
    // step, leaving only b pending.
    EXPECT_EQ(wait(owner.acceptJoinRequest(kServiceRoom, "a")), RequestOutcome::Done);
    EXPECT_EQ(texts(kServiceRoomPath, "memberUids"), QStringList({"owner", "a"}));
    EXPECT_EQ(texts(kServiceRoomPath, "joinRequests"), QStringList{"b"});
    // Becoming a member does not switch on the room's notifications.
    EXPECT_TRUE(texts(kServiceRoomPath, "notifyUids").isEmpty());
    EXPECT_EQ(pending(), 1);
    // Must be an ASSERT: first() on an empty list is not allowed, so the test has to stop here if
    // nothing was sent.
    ASSERT_EQ(all("notifications").size(), 1);
    const cloud::ValueMap note = all("notifications").first();
    EXPECT_EQ(note.value("targetUserUid"), cloud::Value("a"));
    EXPECT_EQ(note.value("type"), cloud::Value("تم قبول طلب الانضمام"));
    // The leading space is part of the stored message, and the room's title ends it.
    EXPECT_EQ(note.value("message"), cloud::Value(" لقد تم قبول طلبكم من طرف مالك غرفة : Maths"));

    // b withdraws; the owner's screen still lists the request.
    wait(as("b").cancelJoinRequest(kServiceRoom));
    // The outcome depends on the stored list, not on what the owner's screen shows: with no
    // request left, accepting must not add b as a member.
    EXPECT_EQ(wait(owner.acceptJoinRequest(kServiceRoom, "b")), RequestOutcome::Withdrawn);
    EXPECT_EQ(wait(owner.rejectJoinRequest(kServiceRoom, "b")), RequestOutcome::Withdrawn);
    EXPECT_EQ(texts(kServiceRoomPath, "memberUids"), QStringList({"owner", "a"}));
    EXPECT_EQ(pending(), 0);
    // Still only the notification sent to a; a withdrawn request produces none.
    EXPECT_EQ(all("notifications").size(), 1);

    // A fresh request gives the owner something to reject, so the same call that returned
    // Withdrawn above now returns Done.
    wait(as("b").joinRoom(kServiceRoom));
    EXPECT_EQ(wait(owner.rejectJoinRequest(kServiceRoom, "b")), RequestOutcome::Done);
    EXPECT_TRUE(texts(kServiceRoomPath, "joinRequests").isEmpty());
    EXPECT_EQ(pending(), 0);
}

TEST_F(RoomServiceTest, AcceptedNotificationFollowsTheEdition)
{
    for (const auto& [code, type] : {std::pair<QString, QString>{"MA", "تم قبول طلب الانضمام"},
                                     {"FR", "Votre demande a été acceptée"}}) {
        // The result is dereferenced unchecked, so the codes in the loop must be editions that
        // have a room collection.
        const QString path = *roomCollectionFor(code) + "/" + QString::number(kServiceRoom);
        addUser("a");
        setDoc(path, roomData(kServiceRoom, "owner", {"owner"}, {"a"}, {}, "Physique"));
        wait(as("owner", code).acceptJoinRequest(kServiceRoom, "a"));
        // Notifications from the earlier round are still stored, so the whole collection is
        // searched. The two types differ, so the Moroccan one cannot satisfy the French case.
        bool found = false;
        for (const auto& n : all("notifications"))
            found = found || n.value("type").toString() == type;
        EXPECT_TRUE(found) << code.toStdString();
    }
    EXPECT_EQ(acceptedNotificationMessage("FR", "Physique"),
              " Votre demande a été acceptée par le Propriétaire de la salle : Physique");
}

TEST_F(RoomServiceTest, OwnerOnlyActionsAreRefusedToOthersAndWriteNothing)
{
    addUser("owner");
    addUser("member");
    addUser("asker");
    // Kept as a whole map so that each refused action can be checked against every field of the
    // stored room at once.
    const cloud::ValueMap room = roomData(kServiceRoom, "owner", {"owner", "member"}, {"asker"}, {"member"});
    setDoc(kServiceRoomPath, room);
    auto member = as("member");
    // The actions return different types, so each is wrapped in a coroutine that drops the result
    // and gives them a common signature. The wrapper also delays the call until the loop runs it.
    // The lambdas capture by reference, so member and the array must outlive the tasks, as they do
    // here.
    struct Case {
        const char* what;
        std::function<QCoro::Task<>()> run;
    };
    const Case cases[] = {
        {"accept", [&]() -> QCoro::Task<> { co_await member.acceptJoinRequest(kServiceRoom, "asker"); }},
        {"reject", [&]() -> QCoro::Task<> { co_await member.rejectJoinRequest(kServiceRoom, "asker"); }},
        {"remove member", [&]() -> QCoro::Task<> { co_await member.removeMember(kServiceRoom, "owner"); }},
        {"delete room", [&]() -> QCoro::Task<> { co_await member.deleteRoom(kServiceRoom); }},
    };
    // The cases share one room without resetting it, which works only because a refused action
    // writes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureCode(c.run()), "permission-denied");
        EXPECT_EQ(*doc(kServiceRoomPath), room);
    }
    EXPECT_TRUE(all("notifications").isEmpty());
}

TEST_F(RoomServiceTest, LeavingAndRemovalTakeMembershipAndNotificationsAtOnce)
{
    addUser("owner");
    addUser("a", {QString::number(kServiceRoom)});
    addUser("b", {QString::number(kServiceRoom)});
    setDoc(kServiceRoomPath, roomData(kServiceRoom, "owner", {"owner", "a", "b"}, {}, {"a", "b"}));

    // One call must clear three places: the room's members, its notification list and the
    // joinedRooms of the account that leaves.
    wait(as("a").leaveRoom(kServiceRoom));
    EXPECT_EQ(texts(kServiceRoomPath, "memberUids"), QStringList({"owner", "b"}));
    EXPECT_EQ(texts(kServiceRoomPath, "notifyUids"), QStringList{"b"});
    EXPECT_TRUE(texts("users/a", "joinedRooms").isEmpty());

    wait(as("owner").removeMember(kServiceRoom, "b"));
    wait(as("owner").removeMember(kServiceRoom, "b")); // pressed again: the same result
    EXPECT_EQ(texts(kServiceRoomPath, "memberUids"), QStringList{"owner"});
    EXPECT_TRUE(texts(kServiceRoomPath, "notifyUids").isEmpty());

    // Switching notifications.
    wait(as("owner").setNotify(kServiceRoom, true));
    // The switch acts on the uid the service was built for, so here it adds and then removes the
    // owner alone.
    EXPECT_EQ(texts(kServiceRoomPath, "notifyUids"), QStringList{"owner"});
    wait(as("owner").setNotify(kServiceRoom, false));
    EXPECT_TRUE(texts(kServiceRoomPath, "notifyUids").isEmpty());

    // A deleted room cannot be left.
    EXPECT_EQ(failureCode(as("a").leaveRoom(kServiceRoom + 5)), "not-found");
}

TEST_F(RoomServiceTest, DeletingARoomClearsAccountListsAndEveryMessage)
{
    const QString id = QString::number(kServiceRoom);
    // The ids 99 and 7 stand for other rooms in the same lists. They must survive, which shows
    // that only the deleted room's id is taken out.
    addUser("owner", {id, "99"}, {id});
    addUser("a", {id});
    addUser("b", {"7", id});
    setDoc(kServiceRoomPath, roomData(kServiceRoom, "owner", {"owner", "a", "b"}));
    // More messages than one batch holds.
    auto store = project.openStore();
    // A cleanup that stopped after its first batch would leave some of these 503 messages behind
    // and fail the empty check below.
    QList<cloud::Write> writes;
    for (int i = 0; i < 503; ++i)
        writes.append(cloud::Write{cloud::Write::Kind::Set, kServiceRoomPath + "/messages/m" + QString::number(i),
                                   {{"content", "x"}}, false});
    store->commitNow(writes);
    // A message under another room, to catch a cleanup that reaches beyond the deleted room's own
    // messages.
    setDoc("study_rooms/42/messages/keep", {{"content", "other room"}});

    auto owner = as("owner");
    // Deletion hands back the member list because the cleanup runs after the room document is gone
    // and could no longer read it there. Keep this order: delete, then clean up with the returned
    // uids.
    const QStringList members = wait(owner.deleteRoom(kServiceRoom));
    EXPECT_FALSE(doc(kServiceRoomPath).has_value());
    EXPECT_EQ(members, QStringList({"owner", "a", "b"}));
    wait(owner.cleanUpDeletedRoom(kServiceRoom, members));

    EXPECT_EQ(texts("users/owner", "joinedRooms"), QStringList{"99"});
    EXPECT_TRUE(texts("users/owner", "createdRooms").isEmpty());
    EXPECT_TRUE(texts("users/a", "joinedRooms").isEmpty());
    EXPECT_EQ(texts("users/b", "joinedRooms"), QStringList{"7"});
    EXPECT_TRUE(all(kServiceRoomPath + "/messages").isEmpty());
    EXPECT_EQ(all("study_rooms/42/messages").size(), 1);

    // A member whose account is gone is logged; the others are still cleaned.
    setDoc(kServiceRoomPath, roomData(kServiceRoom, "owner", {"owner", "ghost", "a"}));
    // Puts the room back into a's list, which the cleanup above emptied. In the member list ghost
    // comes before a, so a is reached only if the cleanup carries on after the failure.
    addUser("a", {id});
    wait(owner.cleanUpDeletedRoom(kServiceRoom, wait(owner.deleteRoom(kServiceRoom))));
    EXPECT_TRUE(log.contains("Error deleting room: "));
    EXPECT_TRUE(texts("users/a", "joinedRooms").isEmpty());
    // Deleting a room that is gone fails.
    EXPECT_EQ(failureCode(owner.deleteRoom(kServiceRoom)), "not-found");
}

TEST_F(RoomServiceTest, AJoinNotifiesTheOwnerOnlyBeyondTenPendingRequests)
{
    addUser("owner");
    // The two sides of the limit, counted before the new request: with 10 waiting the join makes
    // eleven and notifies nobody, with 11 it makes twelve and sends one.
    for (int pendingBefore : {10, 11}) {
        SCOPED_TRACE(pendingBefore);
        QStringList requests;
        for (int i = 0; i < pendingBefore; ++i)
            requests << "r" + QString::number(i);
        // Rewriting the room each round also drops the newcomer's request from the round before;
        // otherwise the second join would return AlreadyRequested.
        setDoc(kServiceRoomPath, roomData(kServiceRoom, "owner", {"owner"}, requests));
        cloud::blockingWait(cloud::firestore()->collection("notifications").get()); // flush
        // Notifications are not cleared between rounds, so only the growth since this point
        // counts.
        const qsizetype before = all("notifications").size();
        EXPECT_EQ(wait(as("newcomer").joinRoom(kServiceRoom)), JoinOutcome::Sent);
        const auto notes = all("notifications");
        EXPECT_EQ(notes.size() - before, pendingBefore > 10 ? 1 : 0);
        if (pendingBefore > 10) {
            EXPECT_EQ(notes.last().value("targetUserUid"), cloud::Value("owner"));
            EXPECT_EQ(notes.last().value("type"), cloud::Value("طلبات الانضمام"));
        }
    }
}

TEST_F(RoomServiceTest, RacingProcessesKeepTheCounterEqualToThePendingList)
{
    const QStringList askers = {"r1", "r2", "r3", "r4", "r5", "r6"};
    addUser("owner");
    for (const QString& uid : askers)
        addUser(uid);
    setDoc(kServiceRoomPath, roomData(kServiceRoom, "owner", {"owner"}));

    // Two requesting processes on overlapping uids and one owner process, each
    // with a store connection of its own; this process races too.
    QList<QProcess*> racers;
    // Starts one room_racer on this test's store. The first three arguments are the same for every
    // racer; the caller adds the role, the rounds and the uids. Starting does not wait for the
    // process to end, so the racers overlap.
    auto start = [&](QStringList args) {
        auto* p = new QProcess;
        p->start(velnor::test::besideProgram(ROOM_RACER), QStringList{project.dir(), "DZ", QString::number(kServiceRoom)} + args);
        racers.append(p);
    };
    // This racer takes r1 to r4 and the next r3 to r6, so both fight over r3 and r4 while the
    // owner handles all six.
    start(QStringList{"request", "6"} + askers.mid(0, 4));
    start(QStringList{"request", "6"} + askers.mid(2, 4));
    start(QStringList{"owner:owner", "6"} + askers);
    // r6 is also used by the second racer and by the owner, so this process contends for the same
    // entries.
    auto here = as("r6");
    for (int i = 0; i < 6; ++i) {
        try {
            wait(here.joinRoom(kServiceRoom));
            wait(here.cancelJoinRequest(kServiceRoom));
        } catch (const cloud::Error& e) {
            // Giving up after too many conflicts is an accepted result, as it is in the racer. Any
            // other code fails the test. An aborted join also skips that turn's cancel.
            EXPECT_EQ(e.code(), "aborted");
        }
    }
    for (QProcess* p : racers) {
        ASSERT_TRUE(p->waitForFinished(50000));
        // Exit code 0 means the racer got through its rounds; transactions that gave up are only
        // counted in its output.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    // Read only after every racer has ended. Who is pending or a member by then depends on timing,
    // so the checks below cover only what must hold for any order of events.
    const QStringList requests = texts(kServiceRoomPath, "joinRequests");
    EXPECT_EQ(pending(), requests.size());
    // A set drops repeats, so equal sizes mean that no uid is pending twice.
    EXPECT_EQ(QSet<QString>(requests.begin(), requests.end()).size(), requests.size());
    // Accepting must take the request out in the same step that adds the member, so nobody may be
    // in both lists.
    for (const QString& member : texts(kServiceRoomPath, "memberUids"))
        EXPECT_FALSE(requests.contains(member)) << member.toStdString();
}
