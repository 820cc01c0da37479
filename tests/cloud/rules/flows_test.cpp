// Every flow of the program passes the project's rules: driven through the
// program's own services on the cloud back end against the emulators, each
// person in a session of their own.
#include "rules_fixture.h"

#include "cloud/core/uuid.h"
#include "models/post.h"
#include "models/tutorial.h"
#include "resources/ad_manager.h"
#include "resources/course_purchase.h"
#include "resources/course_rating.h"
#include "resources/firestore_methods.h"
#include "resources/storage_methods.h"
#include "resources/tutorial_service.h"
#include "models/duel_records.h"
#include "services/duel_store.h"
#include "services/comment_service.h"
#include "services/dz_feed_data.h"
#include "services/study_room_service.h"
#include "services/top_up_request.h"

#include <QTemporaryFile>

using namespace rules_test;

namespace {

// Gives the tests below their suite name; the sessions, seeding and reading back come from
// RulesTest.
class Flows : public RulesTest {};

// Turns a stored list into strings for comparison with a QStringList. Order and duplicates are
// kept, so a uid entered twice fails a comparison with a list of one.
QStringList uidsIn(const Value& list)
{
    QStringList out;
    for (const Value& v : list.toList())
        out << v.toString();
    return out;
}

} // namespace

// Two people act on one post in turn, and the stored result is read twice: after the likes,
// follows and comments, and after they have been taken back and the post deleted. The first check
// has to stay between the two halves.
TEST_F(Flows, ProfilesPostsCommentsLikesFollowsAndViews)
{
    Account bob = signUp("bob");
    Account amel = signUp("amel");

    // Profile edits, as the settings and profile pages write them.
    as(bob);
    // Written straight to the store, one field per update, so each edit has to pass the rules by
    // itself.
    cloud::blockingWait(bob.store()->doc("users/" + bob.uid).update({{"username", "Bob B."}}));
    cloud::blockingWait(bob.store()->doc("users/" + bob.uid).update({{"photoUrl", "https://cdn.example/p.jpg"}}));

    // A post with a picture and a PDF in the author's folder of the file store.
    const StorageMethods files(bob.app->auth(), bob.app->storage());
    // The returned address goes into the post below, so both uploads have to finish before the
    // post is written.
    const QString picture = cloud::blockingWait(files.uploadImageBytesToStorage("posts", QByteArray("jpeg"), true));
    QTemporaryFile pdf;
    // A QTemporaryFile has no name until it is opened, and the upload below goes by name.
    ASSERT_TRUE(pdf.open());
    pdf.write("%PDF-1.4");
    // Closing flushes the bytes to disk before the upload opens the file by its name. The file
    // itself stays until pdf is destroyed at the end of the test.
    pdf.close();
    const QString document = cloud::blockingWait(files.uploadPDFToStorage(pdf.fileName()));
    // The post as the composer fills it.
    Post post;
    post.description = "سؤال";
    // Has to be the signed-in author: a post under another uid is among the writes the rules
    // refuse.
    post.uid = bob.uid;
    post.username = "Bob B.";
    // The id is made on the client and used twice, as a field of the post and as the name of its
    // document.
    post.postId = cloud::uuidV1();
    post.datePublished = cloud::Timestamp::now();
    post.photosUrl = QStringList{picture};
    post.pdfsUrl = QStringList{document};
    post.type = "student";
    post.country = "DZ";
    post.year = 12;
    cloud::blockingWait(bob.store()->doc("posts/" + post.postId).set(post.toJson()));

    // Amel likes, saves, follows, is counted as a viewer, comments; Bob replies.
    as(amel);
    const FireStoreMethods amels(amel.store(), amel.app->storage());
    // The last argument is the list of likes as the caller knows it. Empty, the call adds amel;
    // further down the same call with her uid in the list takes her out again. savePost works the
    // same way.
    EXPECT_TRUE(cloud::blockingWait(amels.likePost(post.postId, amel.uid, {})).ok());
    EXPECT_TRUE(cloud::blockingWait(amels.savePost(post.postId, amel.uid, {})).ok());
    EXPECT_EQ(cloud::blockingWait(amels.getSavedPosts(amel.uid)).size(), 1);
    EXPECT_TRUE(cloud::blockingWait(amels.followUserOnce(amel.uid, bob.uid)));
    // The first call counts the view and the second reports false, because amel is already among
    // the viewers. The list checked below therefore holds her once.
    EXPECT_TRUE(cloud::blockingWait(dz_feed::countView(amel.store(), post.postId, amel.uid)));
    EXPECT_FALSE(cloud::blockingWait(dz_feed::countView(amel.store(), post.postId, amel.uid)));
    const CommentService onPost(amel.store(), post.postId);
    const QString comment = cloud::blockingWait(onPost.postComment(amel.uid, CommentDraft{"جواب", {}, {}}, std::nullopt));
    // Comments live in a collection under their post, so the full path is built from the id that
    // postComment returned.
    cloud::blockingWait(onPost.toggleLike("posts/" + post.postId + "/comments/" + comment, amel.uid, false));
    // amel isn't the author, yet this one field of the post is open to her.
    cloud::blockingWait(amel.store()->doc("posts/" + post.postId).update({{"reported", true}}));

    as(bob);
    const CommentService bobsReplies(bob.store(), post.postId);
    const QString reply = cloud::blockingWait(
        bobsReplies.postComment(bob.uid, CommentDraft{"شكرا", {}, {}}, ReplyTarget{comment, comment, "amel"}));
    EXPECT_FALSE(reply.isEmpty());

    // Each reads their own notifications and marks them read.
    const auto mine = cloud::blockingWait(
        bob.store()->collection("notifications").where("targetUserUid", "==", bob.uid).get());
    // What amel did adds up to exactly one notification for bob. ASSERT stops the test here,
    // because the next line takes the first document.
    ASSERT_EQ(mine.size(), 1);
    cloud::blockingWait(mine.docs().first().reference().update({{"isRead", true}}));
    as(amel);
    // bob's reply has to notify amel, the writer of the comment he answered.
    EXPECT_EQ(cloud::blockingWait(amel.store()->collection("notifications").where("targetUserUid", "==", amel.uid).get())
                  .size(),
              1);

    // The local variable hides the fixture's method of the same name from here on, so the method
    // has to be called through this->.
    const ValueMap stored = this->stored("posts/" + post.postId);
    EXPECT_EQ(uidsIn(stored.value("likes")), QStringList{amel.uid});
    EXPECT_EQ(uidsIn(stored.value("save")), QStringList{amel.uid});
    EXPECT_EQ(uidsIn(stored.value("viewsUids")), QStringList{amel.uid});
    // The comment and the reply both count, so two writers have each raised the number on bob's
    // post.
    EXPECT_EQ(stored.value("numComment").toInt(), 2);
    EXPECT_EQ(uidsIn(this->stored("users/" + bob.uid).value("followers")), QStringList{amel.uid});

    // Unlike, unsave, unfollow; then the author deletes the post with its thread.
    EXPECT_TRUE(cloud::blockingWait(amels.likePost(post.postId, amel.uid, {amel.uid})).ok());
    EXPECT_TRUE(cloud::blockingWait(amels.savePost(post.postId, amel.uid, {amel.uid})).ok());
    EXPECT_TRUE(cloud::blockingWait(amels.unfollowUserOnce(amel.uid, bob.uid)));
    // Deleting is left to the author, so the session changes back to bob first.
    as(bob);
    const FireStoreMethods bobs(bob.store(), bob.app->storage());
    EXPECT_TRUE(cloud::blockingWait(bobs.deleteePost(post.postId)).ok());
    EXPECT_FALSE(cloud::blockingWait(owner->doc("posts/" + post.postId).get()).exists());
    // Firestore keeps the documents below a deleted one, so the comments have to be removed by
    // deleteePost itself. This includes the one written by amel.
    EXPECT_TRUE(cloud::blockingWait(owner->collection("posts/" + post.postId + "/comments").get()).isEmpty());
    EXPECT_TRUE(this->stored("users/" + bob.uid).value("followers").toList().isEmpty());
}

// Follows one sale and its money: a price of 1500 at 40 percent gives the platform 600 and the
// teacher 900, and the student's credit falls from 2000 to 500. The top-up, payout and advertising
// parts come after the sale's figures have been checked.
TEST_F(Flows, CoursePurchaseRatingTopUpPayoutAndAds)
{
    // The priority fee of 40 is the percentage the course below uses, so the course and the
    // settings agree.
    seed("settings/tutorial", {{"budget", 0.0}, {"profit", 0.0}, {"normalfees", 5}, {"priorityfees", 40}}, true);
    Account teacher = signUp("teacher", true);
    Account student = signUp("student");

    // The teacher creates a course as the course form fills it.
    as(teacher);
    Tutorial course;
    course.active = true;
    // No value means not yet decided. The approval has to come from the back office, since the
    // rules refuse a creator who accepts a course of their own.
    course.accepted = std::nullopt;
    course.type = course_plan::label(CoursePlan::Priority);
    course.pourecentage = 40;
    course.price = 1500;
    // Both shares are worked out from the same price and percentage, so price and pourecentage
    // have to be set before these lines.
    course.platformShare = course_plan::platformShare(course.price, course.pourecentage);
    course.teacherShare = course_plan::teacherShare(course.price, course.pourecentage);
    course.creatorUid = teacher.uid;
    course.name = "الدوال";
    course.teacher = "teacher";
    course.introVideo = std::nullopt;
    // The id is known only after the course is stored, and everything below needs it. The
    // temporary service lives until the end of the full statement, so it is still there while
    // blockingWait runs.
    course.tutorialID = cloud::blockingWait(TutorialService(teacher.store()).addTutorial(course));
    cloud::blockingWait(teacher.store()->doc("tutorials/" + course.tutorialID).update({{"notes", "كل ثلاثاء"}}));
    seed("tutorials/" + course.tutorialID, {{"accepted", true}}, true); // the back office approves
    seed("users/" + student.uid, {{"credit", 2000}}, true);            // and credits the top-up

    // The student buys it, rates it, leaves feedback and sees it in the catalogue.
    as(student);
    // Done before the purchase, so the counter has to be open to a student who isn't a member.
    cloud::blockingWait(student.store()->doc("tutorials/" + course.tutorialID).update({{"impressions", FieldValue::increment(1)}}));
    // The first call buys and the second finds the student already a member. The credit of 500
    // checked below shows that the second call charged nothing: another 1500 would not have been
    // covered.
    EXPECT_EQ(cloud::blockingWait(course_purchase::subscribe(student.store(), student.uid, course,
                                                             course_purchase::Variant::Catalogue)).outcome,
              course_purchase::Outcome::Bought);
    EXPECT_EQ(cloud::blockingWait(course_purchase::subscribe(student.store(), student.uid, course,
                                                             course_purchase::Variant::Catalogue)).outcome,
              course_purchase::Outcome::AlreadyMember);
    // Comes after the purchase because rating is refused to people outside the course, and before
    // the first submit, which works on the rating details.
    cloud::blockingWait(course_rating::ensureRatingDetails(student.store(), course.tutorialID));
    cloud::blockingWait(course_rating::submit(student.store(), course.tutorialID, teacher.uid, student.uid, 4, "2026-12-18"));
    // The same student rates again, and the new 5 replaces the 4. The rating ends at 5.0, not at
    // the average of 4.5, and the teacher still has one rater.
    cloud::blockingWait(course_rating::submit(student.store(), course.tutorialID, teacher.uid, student.uid, 5, "2026-12-18"));
    FeedBACK feedback{student.uid, "ممتاز", cloud::Timestamp::now()};
    cloud::blockingWait(student.store()->doc("tutorials/" + course.tutorialID)
                            .update({{"feedback", FieldValue::arrayUnion({Value(feedback.toMap())})}}));

    EXPECT_EQ(stored("users/" + student.uid).value("credit"), Value(500.0));
    // The teacher's 900 is kept in two places, on the profile here and in the course's
    // teacherprofit. The course's budget takes the full 1500.
    EXPECT_EQ(stored("users/" + teacher.uid).value("profit").toDouble(), 900.0);
    const ValueMap bought = stored("tutorials/" + course.tutorialID);
    EXPECT_EQ(bought.value("budget").toDouble(), 1500.0);
    EXPECT_EQ(bought.value("teacherprofit").toDouble(), 900.0);
    EXPECT_EQ(bought.value("rating").toDouble(), 5.0);
    EXPECT_EQ(stored("users/" + teacher.uid).value("numberOfRaters").toInt(), 1);
    // The purchase's three ledger entries were accepted.
    EXPECT_EQ(cloud::blockingWait(owner->collection("financial_record").where("sourceID", "==", student.uid).get()).size(), 3);

    // A top-up request with its receipt and ledger entry; the history lists it.
    topup::TopUpRequest request{"Student S.", "0555000000", "1000", topup::methodMobile(), "", QByteArray("receipt")};
    // The new request has to be pending, as a client may not file one that is already approved.
    const topup::Filed filed = cloud::blockingWait(topup::fileRequest(student.store(), student.app->storage(), student.uid, request));
    EXPECT_EQ(stored("payments/" + filed.paymentId).value("status"), Value("pending"));
    EXPECT_EQ(cloud::blockingWait(student.store()->collection("payments").where("uid", "==", student.uid).get()).size(), 1);

    // The teacher's payout photos, as the payout page stores them, and the payout history.
    as(teacher);
    // The order inside the loop matters: the photo has to be stored before it has a download
    // address, and the address is what goes into the profile. The kind decides both the object's
    // name and the profile field.
    for (const QString& kind : {QStringLiteral("id"), QStringLiteral("bankIdentity")}) {
        const auto object = teacher.app->storage()->ref("payouts/" + teacher.uid + "/" + kind);
        cloud::blockingWait(object.putData(QByteArray("photo")));
        const QString address = cloud::blockingWait(object.getDownloadURL());
        cloud::blockingWait(teacher.store()->doc("users/" + teacher.uid)
                                .update({{kind == "id" ? "idPhotoUrl" : "bankIdentityPhotoUrl", address}}));
    }
    // Seeded because a client may not record a payout; the teacher can only list those that carry
    // her uid.
    seed("payouts/po" + tag, {{"userId", teacher.uid}, {"amount", 900.0}});
    EXPECT_EQ(cloud::blockingWait(teacher.store()->collection("payouts").where("userId", "==", teacher.uid).get()).size(), 1);

    // Impressions and a click of a campaign, charged to its budget.
    const QString ad = "ad" + tag;
    // "feed" is second in the list, after a placement without prices, so the right one has to be
    // found by name. CPC is text while the other prices are numbers, so a click's price has to be
    // read from a string as well.
    seed("advertising/" + ad,
         {{"Budget", 7.0}, {"active", true}, {"verified", true},
          {"Placement", ValueList{Value(ValueMap{{"Name of placement", "chat"}}),
                                  Value(ValueMap{{"Name of placement", "feed"}, {"CPU", 1.5}, {"CPM", 500.0},
                                                 {"CPC", "2"}, {"Number of impressions", 0},
                                                 {"Number of clicks", 0}, {"current cost for this placement", 0.0}})}}});
    as(student);
    const auto ads = AdManager::create(student.store(), student.uid);
    cloud::blockingWait(ads->trackImpression(ad, "feed", true));
    cloud::blockingWait(ads->trackImpression(ad, "feed", false));
    cloud::blockingWait(ads->trackClick(ad, "feed"));
    cloud::blockingWait(ads->trackClick(ad, "feed"));
    // The two clicks before cost 2 each and leave less than 2. This one is still counted, but
    // charged only what remains, so the budget ends at 0 and not below it.
    cloud::blockingWait(ads->trackClick(ad, "feed")); // more than is left: the rest of the budget
    const ValueMap campaign = stored("advertising/" + ad);
    const ValueMap feed = campaign.value("Placement").toList().at(1).toMap();
    EXPECT_EQ(feed.value("Number of impressions").toInt(), 2);
    EXPECT_EQ(feed.value("Number of clicks").toInt(), 3);
    EXPECT_EQ(campaign.value("Budget").toDouble(), 0.0);
    // The placement's cost adds up to the 7.0 the campaign began with, so what left the budget is
    // what the placement was charged. The tolerance allows for rounding in the sums.
    EXPECT_NEAR(feed.value("current cost for this placement").toDouble(), 7.0, 1e-9);
    // Two impressions and three clicks give a view count of 2: clicks don't count as views.
    EXPECT_EQ(cloud::blockingWait(ads->fetchViewCount(ad)), 2);
    ads->retire();
}

// One room from its creation to its deletion, with three people whose requests end differently:
// accepted, withdrawn, rejected, and accepted again after a removal.
TEST_F(Flows, RoomsFromCreationToChatAndRemoval)
{
    Account host = signUp("host");
    Account member = signUp("member");
    Account late = signUp("late");

    as(host);
    const StudyRoomService owners(host.store(), host.uid, "DZ");
    const qint64 id = cloud::blockingWait(owners.createRoom("مراجعة", "الفيزياء", {"علوم تجريبية"}, "#2196F3"));
    // The id and title are filled in by hand, and the same object serves both senders.
    StudyRoom room;
    room.roomId = id;
    room.title = "مراجعة";

    as(member);
    const StudyRoomService members(member.store(), member.uid, "DZ");
    // Sent means that a request is waiting, not that the person is in. The owner's answer follows
    // below.
    EXPECT_EQ(cloud::blockingWait(members.joinRoom(id)), JoinOutcome::Sent);
    as(late);
    const StudyRoomService lates(late.store(), late.uid, "DZ");
    EXPECT_EQ(cloud::blockingWait(lates.joinRoom(id)), JoinOutcome::Sent);
    // A withdrawn request leaves nothing behind that blocks a new one, so the next call is Sent
    // again. That second request is the one the owner rejects.
    EXPECT_TRUE(cloud::blockingWait(lates.cancelJoinRequest(id)));
    EXPECT_EQ(cloud::blockingWait(lates.joinRoom(id)), JoinOutcome::Sent);

    as(host);
    EXPECT_EQ(cloud::blockingWait(owners.acceptJoinRequest(id, member.uid)), RequestOutcome::Done);
    EXPECT_EQ(cloud::blockingWait(owners.rejectJoinRequest(id, late.uid)), RequestOutcome::Done);
    cloud::blockingWait(owners.setNotify(id, true));

    as(member);
    // Comes after the acceptance, so the member changes the setting as a member and not as someone
    // whose request is waiting.
    cloud::blockingWait(members.setNotify(id, true));
    const Message sent = cloud::blockingWait(members.sendMessage(room, OutgoingMessage{"سلام", {}, {}}, "member"));
    as(host);
    // Carries the member's message as the one it answers, so sent has to be kept from the call
    // above.
    const Message answer = cloud::blockingWait(owners.sendMessage(room, OutgoingMessage{"أهلا", {}, sent}, "owner"));
    as(member);
    EXPECT_EQ(cloud::blockingWait(members.messagesQuery(id, 50).get()).size(), 2);
    // The member reports the owner's message and deletes their own. Of the two messages one is
    // left, so reporting doesn't remove a message.
    cloud::blockingWait(members.reportMessage(id, answer));
    cloud::blockingWait(members.deleteMessage(id, sent));
    as(host);
    EXPECT_EQ(cloud::blockingWait(owners.messagesQuery(id, 50).get()).size(), 1);

    // Removed, the member reads no more; the owner then deletes the room.
    cloud::blockingWait(owners.removeMember(id, member.uid));
    as(member);
    // The same query returned two messages before the removal, so the refusal comes from the lost
    // membership.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(members.messagesQuery(id, 50).get()); }),
              QStringLiteral("permission-denied"));
    // Removal isn't a ban: the member may ask again and be accepted again.
    EXPECT_EQ(cloud::blockingWait(members.joinRoom(id)), JoinOutcome::Sent);
    as(host);
    EXPECT_EQ(cloud::blockingWait(owners.acceptJoinRequest(id, member.uid)), RequestOutcome::Done);
    as(member);
    cloud::blockingWait(members.leaveRoom(id));
    as(host);
    // The member's request was used up by the acceptance above, and they have left since.
    // Accepting without a waiting request gives Withdrawn and lets nobody in.
    EXPECT_EQ(cloud::blockingWait(owners.acceptJoinRequest(id, member.uid)), RequestOutcome::Withdrawn);
    // Deletion takes two steps. The list returned by the first is what the second needs to clean
    // up, so it has to be kept.
    const QStringList left = cloud::blockingWait(owners.deleteRoom(id));
    cloud::blockingWait(owners.cleanUpDeletedRoom(id, left));
    EXPECT_FALSE(cloud::blockingWait(owner->doc("study_rooms/" + QString::number(id)).get()).exists());
}

// Two players meet in one duel, then the first plays the robot. The totals at the end come from
// both rounds: 4 and 2 points make 6 for a, and b keeps 2.
TEST_F(Flows, DuelsFromSearchToLeaderboardWithTheRobot)
{
    for (const char* chapter : {"الدوال", "المتتاليات"})
        seed("questions/q" + tag + chapter, {{"material", QString("math" + tag)}, {"chapter", chapter}, {"question", "?"}});
    // The material carries the test's tag, so other documents in questions don't match. The two
    // seeded chapters give the two questions expected below.
    const duel::Selections picks{duel::Selection{"math" + tag, {"الدوال", "المتتاليات"}}};
    Account a = signUp("a");
    Account b = signUp("b");

    // Both search; a claims b, a chooses the questions, both answer and end.
    as(a);
    const duel::DuelStore as_a(a.store());
    cloud::blockingWait(as_a.saveSelections(a.uid, picks));
    // An empty result is expected both times: a is the first to search, and b's search doesn't
    // pair the two either. The claim below does that.
    EXPECT_TRUE(cloud::blockingWait(as_a.announceSearch(a.uid)).isEmpty());
    as(b);
    const duel::DuelStore as_b(b.store());
    cloud::blockingWait(as_b.saveSelections(b.uid, picks));
    EXPECT_TRUE(cloud::blockingWait(as_b.announceSearch(b.uid)).isEmpty());
    as(a);
    EXPECT_FALSE(cloud::blockingWait(as_a.onlineUsers()).isEmpty());
    // a claims b without b's session taking part, so the rules have to let a searching player be
    // paired by another. ASSERT, because the rest of the duel depends on it.
    ASSERT_TRUE(cloud::blockingWait(as_a.claim(a.uid, b.uid, cloud::Timestamp::now())));
    const QString duelId = duel::challengeId(a.uid, b.uid);
    const ValueMap paired = cloud::blockingWait(as_a.readUser(a.uid)).data();
    EXPECT_EQ(paired.value("matchedWith"), Value(b.uid));
    const duel::ChosenQuestions chosen = cloud::blockingWait(
        as_a.chooseQuestions(duelId, "questions", stored("challenges/" + duelId), nullptr));
    EXPECT_EQ(chosen.questions.size(), 2);
    cloud::blockingWait(as_a.addPoints(duelId, a.uid, 0));
    // A right answer is worth 2 points and is written by itself, since the rules refuse a larger
    // step. Questions 0 and 1 bring a to 4.
    cloud::blockingWait(as_a.addPoints(duelId, a.uid, 1));
    as(b);
    cloud::blockingWait(as_b.addPoints(duelId, b.uid, 0));
    EXPECT_EQ(cloud::blockingWait(as_b.endRound(duelId, b.uid)).points, 2);
    as(a);
    const duel::RoundEnd ended = cloud::blockingWait(as_a.endRound(duelId, a.uid));
    EXPECT_TRUE(ended.counted);
    EXPECT_EQ(ended.points, 4);
    // Ending the round again counts nothing, so a's total grows by 4 once and not by 8.
    EXPECT_FALSE(cloud::blockingWait(as_a.endRound(duelId, a.uid)).counted);

    // Then a plays the robot: a new subject choice, a new search.
    cloud::blockingWait(as_a.saveSelections(a.uid, picks));
    EXPECT_TRUE(cloud::blockingWait(as_a.announceSearch(a.uid)).isEmpty());
    ASSERT_TRUE(cloud::blockingWait(as_a.claimRobot(a.uid)));
    const QString robotId = duel::robotChallengeId(a.uid);
    cloud::blockingWait(as_a.chooseQuestions(robotId, "questions", stored("challenges/" + robotId), nullptr));
    cloud::blockingWait(as_a.addPoints(robotId, a.uid, 0));
    // The player's session writes the robot's score, as the robot has none. The rules allow this
    // in one's own duel and refuse it in another's.
    cloud::blockingWait(as_a.writeRobotScore(robotId, 4));
    EXPECT_EQ(cloud::blockingWait(as_a.endRound(robotId, a.uid)).points, 2);
    cloud::blockingWait(as_a.leave(a.uid));

    // 4 from the duel with b and 2 against the robot. The robot's own 4 points aren't added to a.
    EXPECT_EQ(stored("users/" + a.uid).value("totalscore").toInt(), 6);
    EXPECT_EQ(stored("users/" + b.uid).value("totalscore").toInt(), 2);
    // Reads other people's profiles as an ordinary signed-in user. The check is just that
    // something comes back, since the number of users in the store isn't fixed.
    const auto board = cloud::blockingWait(a.store()->collection("users").orderBy("totalscore", true).limit(10).get());
    EXPECT_FALSE(board.isEmpty());
}
