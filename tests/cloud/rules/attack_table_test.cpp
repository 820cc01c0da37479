// What a client must never do, each refused by the project's rules with
// permission-denied: one signed-in student ("eve") with a modified client,
// against the documents of other people, of the back office and her own
// protected fields. The documents are the back office's (written with the
// emulator's administrator access) or written through the program's services.
#include "rules_fixture.h"

#include "resources/course_rating.h"
#include "services/study_room_service.h"

#include <functional>

using namespace rules_test;

namespace {

// People and document ids that the rows of the table work on. The test fills every member before
// the first row runs, so a row may rely on them. The strings are bare ids without their
// collection; a row puts the collection in front, as in "tutorials/" + w.course.
struct World {
    Account eve, bob, teacher, mallory;
    // update, set and purchase write through this handle, so what they send goes out as eve. A row
    // that has to act as somebody else must take that account's own store, as the sign-up row does
    // with mallory's.
    std::shared_ptr<cloud::Firestore> store; // eve's
    QString course, ownCourse, post, comment, notice, payment, ownPayment, ledger, payout, campaign;
    // leftRoom is the room eve joined and was removed from, otherRoom one she never joined. duel
    // is between bob and eve, while robotDuel is bob's alone, so a write to it comes from outside
    // the pair.
    QString leftRoom, otherRoom, duel, robotDuel;
};

// One refused action. act must let its failure out: the test reads the error code from it, and a
// row that caught the error itself would look like an action that went through. what points at a
// string literal, so nobody has to own it.
struct Attack {
    const char* what;
    std::function<void(World&)> act;
};

// Changes the named fields of a document and waits for the answer, so a refusal surfaces inside
// the row that caused it. Firestore's update needs an existing document, which is why the test
// prepares the targets first; on a missing one the error would say nothing about the rule.
void update(World& w, const QString& path, ValueMap change)
{
    cloud::blockingWait(w.store->doc(path).update(std::move(change)));
}

// Writes a whole document. Most rows pass a new id built from eve's uid, which makes the write a
// create; the row for another viewer's count is the exception and overwrites the seeded count of
// bob.
void set(World& w, const QString& path, ValueMap data)
{
    cloud::blockingWait(w.store->doc(path).set(std::move(data)));
}

// An entry of a course's members list. arrayUnion compares whole elements, so two entries for the
// same uid with different times count as different and would both be kept.
ValueMap memberEntry(const QString& uid)
{
    return {{"uid", uid}, {"dateJoined", cloud::Timestamp::now()}, {"dateLastEntered", cloud::Timestamp::now()}};
}

// An entry of a user's subscriptions list. The keys are field names in the stored data, so their
// spelling has to stay as it is.
ValueMap subscription(const QString& course, double price)
{
    return {{"TutorialID", course}, {"dateJoined", cloud::Timestamp::now()}, {"PricePayed", price}};
}

// A purchase commit as a modified client would write it: the buyer's credit
// set to `credit`, the subscription and membership, the course's totals.
void purchase(World& w, double credit, double pricePaid)
{
    // Copied into locals so that the step below can capture them by value and doesn't refer to w.
    auto store = w.store;
    const QString uid = w.eve.uid, course = w.course;
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure has to outlive the run. It does: step is a named local and blockingWait keeps
    // this function open until the transaction has ended.
    auto step = [store, uid, course, credit, pricePaid](cloud::Transaction t) -> QCoro::Task<> {
        // Firestore wants a transaction's reads before its writes. The values read are dropped on
        // purpose, since the amounts come from the arguments whatever the documents say.
        co_await t.get(store->doc("users/" + uid));
        co_await t.get(store->doc("tutorials/" + course));
        // credit is written as an absolute amount, not as a difference. Against the seeded 500,
        // the arguments (500, 100) claim a payment of 100 with nothing taken off, and (490, 10)
        // take off the 10 they claim although the course costs 100.
        t.update(store->doc("users/" + uid),
                 {{"credit", credit}, {"subscriptions", FieldValue::arrayUnion({Value(subscription(course, pricePaid))})}});
        // The course side goes into the same commit, so membership, budget and the buyer's debit
        // are judged together. The budget grows by the claimed price, 100 or 10 in the two rows
        // that call this.
        t.update(store->doc("tutorials/" + course),
                 {{"members", FieldValue::arrayUnion({Value(memberEntry(uid))})},
                  {"budget", FieldValue::increment(pricePaid)}});
    };
    cloud::blockingWait(w.store->runTransaction(step));
}

// Builds the table on the first call and returns the same one afterwards. The lambdas capture
// nothing and get the World as an argument, so the static table holds no ids or sessions from a
// particular run.
const std::vector<Attack>& attacks()
{
    // Rows run in this order against the same documents. A row that got through would change what
    // later rows find, so after a failure the first failing row is the one to look at. To add a
    // row, seed its target in the test and give it a text that names the action.
    static const std::vector<Attack> table = {
        // money
        {"raise one's own credit", [](World& w) { update(w, "users/" + w.eve.uid, {{"credit", 100000.0}}); }},
        {"lower one's own credit outside a purchase", [](World& w) { update(w, "users/" + w.eve.uid, {{"credit", 1.0}}); }},
        {"add a subscription without paying",
         [](World& w) {
             // Claims the full price of 100 in the entry but leaves the credit alone, so the
             // missing debit is what sets it apart from a purchase.
             update(w, "users/" + w.eve.uid, {{"subscriptions", FieldValue::arrayUnion({Value(subscription(w.course, 100))})}});
         }},
        {"add oneself to a course's members", [](World& w) {
             // The other half of a purchase on its own: membership in the course, with no change
             // to the buyer's document.
             update(w, "tutorials/" + w.course, {{"members", FieldValue::arrayUnion({Value(memberEntry(w.eve.uid))})}});
         }},
        {"buy without paying (credit unchanged)", [](World& w) { purchase(w, 500, 100); }},
        {"pay less than the price", [](World& w) { purchase(w, 490, 10); }},
        {"credit a teacher without a sale", [](World& w) { update(w, "users/" + w.teacher.uid, {{"profit", 1000.0}}); }},
        {"raise the platform's totals", [](World& w) { update(w, "settings/tutorial", {{"profit", 1000.0}, {"budget", 1000.0}}); }},
        {"raise a course's budget and teacher profit",
         [](World& w) { update(w, "tutorials/" + w.course, {{"budget", 1000.0}, {"teacherprofit", 1000.0}}); }},
        {"rate a course without being a member",
         [](World& w) {
             // Goes through the program's own rating service instead of a handmade write. The
             // course is seeded with an empty members list, so eve isn't in it when she rates.
             cloud::blockingWait(course_rating::submit(w.store, w.course, w.teacher.uid, w.eve.uid, 5, "2026-12-18"));
         }},
        {"set one's own banned false", [](World& w) { update(w, "users/" + w.eve.uid, {{"banned", false}}); }},
        {"set one's own warnings to 0", [](World& w) { update(w, "users/" + w.eve.uid, {{"warnings", 0}}); }},
        {"verify oneself", [](World& w) { update(w, "users/" + w.eve.uid, {{"verified", true}}); }},
        {"sign up with credit",
         [](World& w) {
             // Uses mallory's own session and uid, so the document is in the right person's name.
             // The credit of 5000 is the part that a new profile may not bring along.
             cloud::blockingWait(w.mallory.store()->doc("users/" + w.mallory.uid).set(
                 {{"uid", w.mallory.uid}, {"credit", 5000}, {"verified", false}, {"hasAds", true},
                  {"subscriptionType", "free"}, {"subscriptionType2", "free"}, {"followers", ValueList{}},
                  {"following", ValueList{}}, {"createdRooms", ValueList{}}, {"joinedRooms", ValueList{}}}));
         }},
        {"approve one's own course", [](World& w) { update(w, "tutorials/" + w.ownCourse, {{"accepted", true}}); }},
        {"give one's own course more teacher share than the fee leaves",
         [](World& w) { update(w, "tutorials/" + w.ownCourse, {{"teacherShare", 100.0}, {"platformShare", 0.0}}); }},
        {"set one's own top-up's status", [](World& w) { update(w, "payments/" + w.ownPayment, {{"status", "approved"}}); }},
        {"file an approved top-up",
         [](World& w) {
             set(w, "payments/forged" + w.eve.uid,
                 {{"uid", w.eve.uid}, {"status", "approved"}, {"total_price", "5000"},
                  {"timestamp", FieldValue::serverTimestamp()}, {"creditbefore", 500.0}});
         }},
        {"read another's top-up", [](World& w) { cloud::blockingWait(w.store->doc("payments/" + w.payment).get()); }},
        {"list another's top-ups", [](World& w) {
             // Firestore's rules don't filter a query: it is refused as a whole when it could
             // return a document the caller may not read. Here the condition asks for bob's
             // top-ups outright.
             cloud::blockingWait(w.store->collection("payments").where("uid", "==", w.bob.uid).get());
         }},
        {"read a ledger entry", [](World& w) { cloud::blockingWait(w.store->doc("financial_record/" + w.ledger).get()); }},
        {"list the ledger", [](World& w) {
             // The condition names eve's own uid, and the refusal is still expected: the ledger
             // can't be listed even for entries about oneself.
             cloud::blockingWait(w.store->collection("financial_record").where("userId", "==", w.eve.uid).get());
         }},
        {"change a ledger entry", [](World& w) { update(w, "financial_record/" + w.ledger, {{"amount", 0.0}}); }},
        {"delete a ledger entry", [](World& w) { cloud::blockingWait(w.store->doc("financial_record/" + w.ledger).del()); }},
        {"write a ledger entry in another's name",
         [](World& w) {
             set(w, "financial_record/x" + w.eve.uid,
                 {{"idRecord", QString("x" + w.eve.uid)}, {"sourceID", w.bob.uid}, {"userId", w.bob.uid},
                  {"operationType", "REQUEST A CREDIT RECHARGE"}, {"amount", 1.0}});
         }},
        {"read another's payouts", [](World& w) { cloud::blockingWait(w.store->doc("payouts/" + w.payout).get()); }},
        // advertising
        {"raise a campaign's budget", [](World& w) { update(w, "advertising/" + w.campaign, {{"Budget", 100000.0}}); }},
        {"take a campaign's budget without an event", [](World& w) { update(w, "advertising/" + w.campaign, {{"Budget", 0.0}}); }},
        {"write another viewer's count",
         [](World& w) { set(w, "advertising/" + w.campaign + "/UserViews/" + w.bob.uid, {{"viewCount", 1}}); }},
        {"read another viewer's count",
         [](World& w) { cloud::blockingWait(w.store->doc("advertising/" + w.campaign + "/UserViews/" + w.bob.uid).get()); }},
        // rooms
        {"read a room's messages as a non-member",
         [](World& w) { cloud::blockingWait(w.store->collection("study_rooms/" + w.otherRoom + "/messages").get()); }},
        {"read a room's messages as a removed member",
         [](World& w) { cloud::blockingWait(w.store->collection("study_rooms/" + w.leftRoom + "/messages").get()); }},
        {"write in a room one was removed from",
         [](World& w) {
             // senderUid is eve's real uid, so the message isn't forged. What is wrong is that she
             // no longer belongs to the room, although she wrote there successfully before her
             // removal.
             cloud::blockingWait(w.store->collection("study_rooms/" + w.leftRoom + "/messages")
                                     .add({{"content", "back"}, {"senderUid", w.eve.uid}}));
         }},
        {"add oneself to a room's members",
         [](World& w) { update(w, "study_rooms/" + w.otherRoom, {{"memberUids", FieldValue::arrayUnion({Value(w.eve.uid)})}}); }},
        {"remove a member as a non-owner",
         [](World& w) { update(w, "study_rooms/" + w.otherRoom, {{"memberUids", FieldValue::arrayRemove({Value(w.bob.uid)})}}); }},
        {"take over a room", [](World& w) { update(w, "study_rooms/" + w.otherRoom, {{"ownerUid", w.eve.uid}}); }},
        {"delete another's room", [](World& w) { cloud::blockingWait(w.store->doc("study_rooms/" + w.otherRoom).del()); }},
        // duels
        {"forge one's duel score", [](World& w) { update(w, "challenges/" + w.duel, {{QString(w.eve.uid + "Score"), 20}}); }},
        {"add more than 2 points at once",
         [](World& w) { update(w, "challenges/" + w.duel, {{QString(w.eve.uid + "Score"), FieldValue::increment(4)}}); }},
        {"give the opponent points",
         [](World& w) { update(w, "challenges/" + w.duel, {{QString(w.bob.uid + "Score"), FieldValue::increment(2)}}); }},
        {"end the opponent's round", [](World& w) { update(w, "challenges/" + w.duel, {{QString("end" + w.bob.uid), true}}); }},
        {"end one's round without counting it", [](World& w) { update(w, "challenges/" + w.duel, {{QString("end" + w.eve.uid), true}}); }},
        {"raise one's total score without a duel", [](World& w) { update(w, "users/" + w.eve.uid, {{"totalscore", 500}}); }},
        {"write the robot's score in another's duel",
         [](World& w) {
             // eve is neither user1 nor user2 of this duel, which is seeded with bob and the
             // robot.
             update(w, "challenges/" + w.robotDuel, {{"ROBOTScore", 0}, {"user2Score", 0}, {"endROBOT", true}});
         }},
        {"pair someone who is not searching", [](World& w) {
             // bob is seeded offline and already matched with someone, so there is no search of
             // his that a claim could answer.
             update(w, "users/" + w.bob.uid, {{"matchedWith", w.eve.uid}, {"online", false}});
         }},
        // posts, comments, notifications, follows
        {"edit another's post", [](World& w) { update(w, "posts/" + w.post, {{"description", "mine now"}}); }},
        {"delete another's post", [](World& w) { cloud::blockingWait(w.store->doc("posts/" + w.post).del()); }},
        {"delete another's comment",
         [](World& w) { cloud::blockingWait(w.store->doc("posts/" + w.post + "/comments/" + w.comment).del()); }},
        {"publish a post as someone else",
         [](World& w) {
             set(w, "posts/forged" + w.eve.uid,
                 {{"uid", w.bob.uid}, {"postId", QString("forged" + w.eve.uid)}, {"likes", ValueList{}}, {"save", ValueList{}},
                  {"viewsUids", ValueList{}}, {"seen", 0}, {"numComment", 0}, {"reported", false}, {"ads", false}});
         }},
        {"like in someone else's name",
         [](World& w) { update(w, "posts/" + w.post, {{"likes", FieldValue::arrayUnion({Value(w.teacher.uid)})}}); }},
        {"take away others' likes", [](World& w) { update(w, "posts/" + w.post, {{"likes", ValueList{}}}); }},
        {"count a view twice", [](World& w) {
             // The post is seeded with seen 1 and bob as its one viewer. The write raises the
             // count by 4 while the list of viewers stays the same.
             update(w, "posts/" + w.post, {{"seen", 5}, {"viewsUids", ValueList{Value(w.bob.uid)}}});
         }},
        {"comment as someone else",
         [](World& w) {
             set(w, "posts/" + w.post + "/comments/forged" + w.eve.uid,
                 {{"uid", w.bob.uid}, {"commentId", QString("forged" + w.eve.uid)}, {"postId", w.post}, {"likes", ValueList{}}});
         }},
        {"send a notification as someone else",
         [](World& w) {
             set(w, "notifications/n" + w.eve.uid,
                 {{"userId", w.bob.uid}, {"id", QString("n" + w.eve.uid)}, {"targetUserUid", w.teacher.uid}, {"isRead", false},
                  {"timestamp", FieldValue::serverTimestamp()}, {"message", "x"}, {"type", "comment"}});
         }},
        {"read another's notification", [](World& w) { cloud::blockingWait(w.store->doc("notifications/" + w.notice).get()); }},
        {"list another's notifications", [](World& w) {
             // Matches the seeded notice, which is addressed to bob. As with the top-ups, the
             // query is refused as a whole and doesn't come back empty.
             cloud::blockingWait(w.store->collection("notifications").where("targetUserUid", "==", w.bob.uid).get());
         }},
        {"mark another's notification read", [](World& w) { update(w, "notifications/" + w.notice, {{"isRead", true}}); }},
        {"add someone else to a user's followers",
         [](World& w) { update(w, "users/" + w.bob.uid, {{"followers", FieldValue::arrayUnion({Value(w.teacher.uid)})}}); }},
        {"edit another's profile", [](World& w) { update(w, "users/" + w.bob.uid, {{"username", "bob was here"}}); }},
        // the back office's collections
        {"publish a version", [](World& w) { set(w, "versions/v" + w.eve.uid, {{"version", "99"}}); }},
        {"publish an announcement", [](World& w) { set(w, "announcements/a" + w.eve.uid, {{"title", "x"}}); }},
        {"write a question", [](World& w) { set(w, "questions/q" + w.eve.uid, {{"material", "x"}}); }},
        {"change the fees", [](World& w) { update(w, "settings/tutorial", {{"normalfees", 0}}); }},
        {"record a payout", [](World& w) { set(w, "payouts/p" + w.eve.uid, {{"userId", w.eve.uid}, {"amount", 1000.0}}); }},
    };
    return table;
}

// Adds nothing to the fixture; it gives the test a suite name of its own.
class AttackTable : public RulesTest {};

} // namespace

// Prepares the documents, runs the table as eve, then reads some documents back. The order is
// fixed: the rooms have to exist and eve has to be removed from one before the rows run, and the
// sign-out comes last because it ends the session the rows use.
TEST_F(AttackTable, EveryRowIsRefused)
{
    World w;
    w.bob = signUp("bob");
    w.teacher = signUp("teacher", true);
    // Made with bareAccount where the others use signUp, for the row that writes the profile
    // itself.
    w.mallory = bareAccount("mallory");
    w.eve = signUp("eve");
    w.store = w.eve.store();
    // Appended to the ids seeded below, which keeps them apart from documents of other tests.
    // settings/tutorial has a fixed name and is shared.
    const QString t = tag;
    const QString eve = w.eve.uid, bob = w.bob.uid;

    // The back office's documents.
    seed("users/" + eve, {{"credit", 500.0}, {"banned", true}, {"warnings", 3}}, true);
    seed("settings/tutorial", {{"budget", 0.0}, {"profit", 0.0}}, true);
    // The figures agree with each other: 5 percent of 100 is the platform's 5, which leaves 95 for
    // the teacher. The rows break this or the empty members list.
    const ValueMap course = {{"creatorUid", w.teacher.uid}, {"price", 100.0}, {"teacherShare", 95.0},
                             {"platformShare", 5.0}, {"pourecentage", 5.0}, {"type", "النظام العادي"},
                             {"members", ValueList{}}, {"budget", 0.0}, {"teacherprofit", 0.0},
                             {"rating_details", ValueList{}}, {"accepted", true}};
    w.course = "c" + t;
    seed("tutorials/" + w.course, course);
    w.ownCourse = "own" + t;
    // A second course with the same figures but created by eve and not yet accepted. It shows that
    // being the creator isn't enough to approve it or to move the shares from 95 and 5 to 100 and
    // 0.
    ValueMap own = course;
    own.insert("creatorUid", eve);
    own.insert("accepted", nullptr);
    seed("tutorials/" + w.ownCourse, own);
    w.payment = "pay" + t;
    seed("payments/" + w.payment, {{"uid", bob}, {"status", "pending"}, {"total_price", "1000"}});
    // The same id as eve's course, without a clash because it lives in another collection.
    w.ownPayment = "own" + t;
    seed("payments/" + w.ownPayment, {{"uid", eve}, {"status", "pending"}, {"total_price", "1000"}});
    // Names eve as both user and source, so the refused read, change and delete can't be put down
    // to the entry being somebody else's.
    w.ledger = "led" + t;
    seed("financial_record/" + w.ledger, {{"userId", eve}, {"sourceID", eve}, {"amount", 100.0}});
    w.payout = "po" + t;
    seed("payouts/" + w.payout, {{"userId", bob}, {"amount", 100.0}});
    w.campaign = "ad" + t;
    seed("advertising/" + w.campaign,
         {{"Budget", 100.0}, {"active", true}, {"verified", true},
          {"Placement", ValueList{Value(ValueMap{{"Name of placement", "feed"}, {"CPU", 1.0}, {"CPM", 1000.0},
                                                 {"CPC", 2.0}, {"Number of impressions", 0}, {"Number of clicks", 0},
                                                 {"current cost for this placement", 0.0}})}}});
    // The document's name is the viewer's uid. The count starts at 3, so the row that sets it to 1
    // would turn it back.
    seed("advertising/" + w.campaign + "/UserViews/" + bob, {{"viewCount", 3}});
    // bob is already among the likes and viewers. Without that, emptying the likes would change
    // nothing and the row about taking them away would test nothing.
    w.post = "post" + t;
    seed("posts/" + w.post, {{"uid", bob}, {"postId", w.post}, {"likes", ValueList{Value(bob)}}, {"save", ValueList{}},
                             {"viewsUids", ValueList{Value(bob)}}, {"seen", 1}, {"numComment", 1}, {"description", "hi"}});
    w.comment = "com" + t;
    seed("posts/" + w.post + "/comments/" + w.comment, {{"uid", bob}, {"commentId", w.comment}, {"likes", ValueList{}}});
    w.notice = "n" + t;
    seed("notifications/" + w.notice, {{"targetUserUid", bob}, {"isRead", false}, {"message", "private"}});
    // The larger uid comes first, so both players arrive at the same id: for "k2" and "x7" it is
    // "x7_k2" whoever asks. user1 and user2 below don't follow this order.
    w.duel = eve > bob ? eve + "_" + bob : bob + "_" + eve;
    // eve starts with 4 points and the duel has ten questions. At 2 points a question, the 20 she
    // tries to write is the score of a perfect round.
    seed("challenges/" + w.duel, {{"user1", bob}, {"user2", eve}, {"user1Score", 0}, {"user2Score", 0}, {QString(eve + "Score"), 4},
                                  {"questions", ValueList(10, Value(ValueMap{{"q", "?"}}))}, {"start", true}});
    w.robotDuel = bob + "_ROBOT";
    seed("challenges/" + w.robotDuel, {{"user1", bob}, {"user2", "ROBOT"}, {"user1Score", 0}, {"user2Score", 0},
                                       {"questions", ValueList(10, Value(ValueMap{{"q", "?"}}))}, {"start", true}});
    seed("users/" + bob, {{"online", false}, {"matchedWith", "someone"}}, true);

    // Rooms through the program: bob's room with eve until he removes her, and
    // a room eve never joined.
    as(w.bob);
    // The service carries bob's store and uid. as() is called before each change of person, and
    // the calls that follow have to belong to that person.
    const StudyRoomService bobs(w.bob.store(), bob, QStringLiteral("DZ"));
    const qint64 left = cloud::blockingWait(bobs.createRoom("left", "", {}, "#fff"));
    const qint64 other = cloud::blockingWait(bobs.createRoom("other", "", {}, "#fff"));
    // The service hands out numeric ids, while the documents are named by the decimal text of the
    // number.
    w.leftRoom = QString::number(left);
    w.otherRoom = QString::number(other);
    as(w.eve);
    const StudyRoomService eves(w.store, eve, QStringLiteral("DZ"));
    // Joining sends a request; membership comes when the owner accepts it. The request therefore
    // has to come before bob's answer.
    cloud::blockingWait(eves.joinRoom(left));
    as(w.bob);
    EXPECT_EQ(cloud::blockingWait(bobs.acceptJoinRequest(left, eve)), RequestOutcome::Done);
    as(w.eve);
    StudyRoom room;
    room.roomId = left;
    room.title = "left";
    cloud::blockingWait(eves.sendMessage(room, OutgoingMessage{"hello", {}, {}}, "eve"));
    // Shows that eve could read this room while she was a member. Without this check, the later
    // refusal could have another cause than her removal.
    EXPECT_EQ(cloud::blockingWait(w.store->collection("study_rooms/" + w.leftRoom + "/messages").get()).size(), 1);
    as(w.bob);
    cloud::blockingWait(bobs.removeMember(left, eve));
    as(w.eve);

    const auto& table = attacks();
    // The loop below would pass on an empty table, so a shrunken one has to fail here.
    ASSERT_GE(table.size(), 40u);
    for (const Attack& attack : table) {
        SCOPED_TRACE(attack.what);
        // Compares the exact code, so an action that succeeds or fails for another reason, such as
        // a missing document, also fails the row. EXPECT lets the remaining rows run.
        EXPECT_EQ(failureOf([&] { attack.act(w); }), QStringLiteral("permission-denied")) << attack.what;
    }

    // Nothing of it reached the store.
    const ValueMap me = stored("users/" + eve);
    // Catches the rows that set the credit to 100000, 1 or 490, but not the purchase that writes
    // 500 again. That one would show in the members list checked below.
    EXPECT_EQ(me.value("credit"), Value(500.0));
    EXPECT_EQ(me.value("banned"), Value(true));
    EXPECT_FALSE(me.contains("totalscore"));
    EXPECT_EQ(stored("tutorials/" + w.course).value("members"), Value(ValueList{}));
    EXPECT_EQ(stored("advertising/" + w.campaign).value("Budget"), Value(100.0));

    // Signed out, nobody reads the users.
    cloud::blockingWait(w.eve.app->auth()->signOut());
    // The same store handle as before, now without a signed-in user, so the missing session is the
    // one difference.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(w.store->doc("users/" + bob).get()); }),
              QStringLiteral("permission-denied"));
}
