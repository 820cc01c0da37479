// The question round on the fake clock: the 30 s clock, answers, time-outs,
// the 4 s pause, the end, and which challenge document the round accepts.
#include "duel_fixture.h"

#include "forwarding_store.h"
#include "cloud/core/write_outcome.h"
#include "services/duel_store.h"
#include "services/question_round.h"
#include "common/log.h"
#include "toolkit/clock.h"

#include <QCoreApplication>

using namespace duel;
using namespace duel_testing;
using cloud::Value;
using cloud::ValueMap;

namespace {

// A connection whose next commits are applied but whose answers are lost, as
// when the cloud project stores a change and the reply never arrives.
class LostAnswerStore : public testing_support::ForwardingFirestore {
public:
    using ForwardingFirestore::ForwardingFirestore;
    // Counts down by one for each commit that is applied and then reported as lost. At 0 the store
    // simply forwards, so a test arms it just before the write it wants to hit.
    int loseNext = 0;
    // Counts the commits the inner store accepted, including those whose reply is then lost. A
    // commit that throws inside the inner store is not counted.
    int commits = 0;
    QCoro::Task<> commit(QList<cloud::Write> writes, QString transactionId) override
    {
        auto inner = m_inner;
        co_await inner->commit(std::move(writes), std::move(transactionId));
        ++commits;
        // The throw comes after the inner commit and the count, so the change is already stored
        // when the caller sees the error. Throwing earlier would test a failed write instead of a
        // lost reply.
        if (loseNext > 0) {
            --loseNext;
            throw cloud::WriteOutcomeUnknown();
        }
    }
};

// Adds two matching questions and a fake clock to the duel store fixture. Tests shrink the pool by
// patching a question's chapter to another value, and move time only by advancing the clock.
class QuestionRoundTest : public DuelStoreTest {
protected:
    void SetUp() override
    {
        DuelStoreTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            ValueMap q;
            q.insert("material", kMaths);
            q.insert("chapter", kPrior);
            q.insert("question", QStringLiteral("question %1").arg(i));
            q.insert("choices", Value(QStringList{"right", "wrong", ""}));
            q.insert("correctAnswer", "right");
            put(QStringLiteral("questions/q%1").arg(i), q);
        }
    }

    // Runs four passes of the event loop, because handling one event can post further ones.
    // Deferred deletes are sent by name since processEvents alone does not deliver them outside a
    // running event loop. It is a fixed number of passes, not a wait for a condition; drive serves
    // for that.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Moves the fake clock on a second at a time, letting the store answer in between.
    void seconds(int n)
    {
        // Small steps let a write or snapshot caused in one second be handled before the next
        // begins. One jump of n seconds would deliver all of that only after the full time had
        // passed.
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(1000);
            settle();
        }
    }
    // Claims the robot duel for aaa first, so the challenge document exists when the round starts.
    // The returned round has already loaded: it is Playing, or Finished if the pool is empty. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<QuestionRound> robotRound()
    {
        searching("aaa");
        EXPECT_TRUE(cloud::blockingWait(DuelStore(store).claimRobot("aaa")));
        auto round = std::make_unique<QuestionRound>(store, "aaa", "ROBOT", "questions");
        round->start();
        settle();
        return round;
    }

    // Starts at the real time, then stands still until a test advances it. It is declared before
    // the scope object that holds its address, so it is also destroyed after it.
    toolkit::FakeClock clock{QDateTime::currentDateTimeUtc()};
    toolkit::ScopedClock scoped{&clock};
};

TEST_F(QuestionRoundTest, OneQuestionOnTheClock)
{
    struct Case {
        const char* name;
        int answerAfter;     // seconds after the question appeared; -1: never
        const char* choice;
        qint64 points;
        // The moment of the answer or time-out plus the 4 s pause: 5 + 4 = 9, 28 + 4 = 32, and for
        // the time-out 31 + 4 = 35.
        int nextAfter;       // seconds after the question appeared
    };
    const QList<Case> cases = {
        {"right", 5, "right", 2, 9},
        {"wrong", 5, "wrong", 0, 9},
        {"time-out", -1, nullptr, 0, 35},
        {"answer with 2 s left", 28, "right", 2, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses the same document id, so the previous case's score has to go before the
        // duel is claimed again.
        cloud::blockingWait(store->doc("challenges/aaa_ROBOT").del());
        auto round = robotRound();
        ASSERT_EQ(round->phase(), QuestionRound::Phase::Playing);
        ASSERT_TRUE(round->wroteQuestions());
        ASSERT_EQ(round->questions().size(), 2);
        EXPECT_EQ(round->remainingSeconds(), 30);
        const QString first = round->questions().at(0).value("question").toString();

        int elapsed = 0;
        if (c.answerAfter >= 0) {
            seconds(c.answerAfter);
            elapsed = c.answerAfter;
            EXPECT_EQ(round->remainingSeconds(), 30 - c.answerAfter);
            round->submitAnswer(QString::fromUtf8(c.choice));
            settle();
            EXPECT_TRUE(round->isAnswered());
            EXPECT_EQ(round->chosenAnswer(), std::optional<QString>(QString::fromUtf8(c.choice)));
            // This matters most in the "wrong" case: if the second, right answer counted, the
            // score would become 2 instead of 0.
            round->submitAnswer(QStringLiteral("right")); // a second tap changes nothing
        } else {
            // The limit is passed only on the 31st second. At 30 s the display shows 0 but an
            // answer is still accepted.
            seconds(30);
            elapsed = 30;
            EXPECT_EQ(round->remainingSeconds(), 0);
            EXPECT_FALSE(round->isAnswered()) << "still open at 30 s";
            seconds(1);
            elapsed = 31;
            EXPECT_TRUE(round->isAnswered()) << "timed out at 31 s";
            EXPECT_EQ(round->chosenAnswer(), std::nullopt);
        }
        const ValueMap doc = get("challenges/aaa_ROBOT").data();
        EXPECT_EQ(doc.value("aaaScore").toInt(0), c.points);
        // With no points the score field may be absent, and toInt(0) above accepts that. Only a
        // scoring answer must leave an exact integer value.
        if (c.points > 0) {
            EXPECT_EQ(doc.value("aaaScore"), Value(c.points)); // created by the increment, an integer
        }

        // The clock runs on during the pause, never below 0, and the question stays until the pause ends.
        seconds(c.nextAfter - elapsed - 1);
        // This is one second before the pause ends. For an answer at 5 s, 9 - 5 - 1 = 3 more
        // seconds have passed, which makes 8 since the question appeared.
        EXPECT_EQ(round->currentIndex(), 0);
        // An answer at 5 s gives 30 - 8 = 22. The time-out case is at 34 s, where 30 - 34 would be
        // negative, so 0 is expected.
        EXPECT_EQ(round->remainingSeconds(), std::max(0, 30 - (c.nextAfter - 1)));
        EXPECT_EQ(round->questions().at(0).value("question").toString(), first);
        seconds(1);
        EXPECT_EQ(round->currentIndex(), 1);
        EXPECT_EQ(round->remainingSeconds(), 30);
        EXPECT_FALSE(round->isAnswered());
        // Read again after the pause, when a write from the second tap would have arrived too.
        EXPECT_EQ(get("challenges/aaa_ROBOT").data().value("aaaScore").toInt(0), c.points);
    }
}

TEST_F(QuestionRoundTest, RobotRoundEndsWithTotalAndRobotPoints)
{
    patch("questions/q1", {{"chapter", "elsewhere"}}); // one question only
    auto round = robotRound();
    // A starting total other than 0 shows that the round adds its points to the total and does not
    // replace it: 10 + 2 = 12.
    patch("users/aaa", {{"totalscore", 10}});
    QString finishedWith;
    QObject::connect(round.get(), &QuestionRound::finished, [&](const QString& id) { finishedWith = id; });
    ASSERT_EQ(round->questions().size(), 1);
    round->submitAnswer(QStringLiteral("right"));
    settle();
    // Three of the four pause seconds: the round must not end before the pause is over, even
    // though no question follows.
    seconds(3);
    EXPECT_TRUE(finishedWith.isEmpty());
    seconds(1);
    EXPECT_EQ(finishedWith, QStringLiteral("aaa_ROBOT"));
    const ValueMap doc = get("challenges/aaa_ROBOT").data();
    // No client plays for the robot, so this one round has to leave both end flags set.
    EXPECT_EQ(doc.value("endaaa"), Value(true));
    EXPECT_EQ(doc.value("endROBOT"), Value(true));
    const qint64 robot = doc.value("ROBOTScore").asInt();
    // The robot's points are checked as a range, not as a fixed number. The same value must then
    // appear in both score fields.
    EXPECT_GE(robot, 0);
    EXPECT_LE(robot, 20);
    EXPECT_EQ(doc.value("user2Score"), Value(robot));
    EXPECT_EQ(user("aaa").value("totalscore"), Value(12));
}

TEST_F(QuestionRoundTest, FailedWritesAreRetriedOnceAndTheRoundGoesOn)
{
    patch("questions/q1", {{"chapter", "elsewhere"}}); // one question only
    struct Case {
        const char* name;
        // How many commits in a row fail at the answer and at the end of the round. One failure is
        // made good by the retry; two use up the first try and the retry.
        int failScore, failEnd;
        // The points are read from the challenge document, the total from the player's own
        // document. They differ when the end fails twice: the 2 points are stored but never reach
        // the total.
        qint64 points, total;
        // One log line is expected for each failed commit.
        int logLines;
        bool finishes = true; // else the round stops as this player's own failure
    };
    const QList<Case> cases = {
        {"score write fails once", 1, 0, 2, 2, 1},
        {"score write fails twice", 2, 0, 0, 0, 2},
        {"end fails once", 0, 1, 2, 2, 1},
        {"end fails twice", 0, 2, 2, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud::blockingWait(store->doc("challenges/aaa_ROBOT").del());
        searching("aaa");
        // The claim goes through the plain store, so the failures armed later can hit only the
        // round's own writes.
        ASSERT_TRUE(cloud::blockingWait(DuelStore(store).claimRobot("aaa")));
        // The round gets its own connection, which shares inFlight with the test. The waits below
        // take a count of 0 as the sign that no write is still pending.
        auto flaky = std::make_shared<testing_support::JitterStore>(project.openStore(), 7, &inFlight);
        QuestionRound round(flaky, "aaa", "ROBOT", "questions");
        bool finished = false, failed = false, gone = false;
        QObject::connect(&round, &QuestionRound::finished, [&] { finished = true; });
        QObject::connect(&round, &QuestionRound::failed, [&] { failed = true; });
        QObject::connect(&round, &QuestionRound::partnerGone, [&] { gone = true; });
        round.start();
        ASSERT_TRUE(drive([&] { return round.phase() == QuestionRound::Phase::Playing; }));
        // Capturing starts once the round is playing, so lines logged while loading do not enter
        // the count.
        velnor::LogCapture log;
        flaky->failNextCommits(c.failScore);
        round.submitAnswer(QStringLiteral("right"));
        // The first try and its retry must both be over before the score is read and the failures
        // for the end are armed.
        ASSERT_TRUE(drive([&] { return inFlight == 0; }));
        EXPECT_EQ(get("challenges/aaa_ROBOT").data().value("aaaScore").toInt(0), c.points);
        flaky->failNextCommits(c.failEnd);
        // Skips the whole pause in one step. With a single question, the round then goes straight
        // to its end.
        clock.advanceMs(4'000);
        ASSERT_TRUE(drive([&] { return (finished || failed) && inFlight == 0; })) << "the round stalled";
        EXPECT_EQ(finished, c.finishes);
        EXPECT_EQ(failed, !c.finishes);
        EXPECT_FALSE(gone); // never shown as the opponent leaving
        EXPECT_EQ(round.phase(), c.finishes ? QuestionRound::Phase::Finished : QuestionRound::Phase::Failed);
        EXPECT_EQ(user("aaa").value("totalscore").toInt(0), c.total);
        EXPECT_EQ(log.lines().size(), c.logLines) << log.joined().toStdString();
        EXPECT_EQ(get("challenges/aaa_ROBOT").data().value("endROBOT"), Value(true));
    }
}

// The questions this client must store cannot be stored: the round stops as
// the player's own failure at once, not a minute later as the opponent leaving.
TEST_F(QuestionRoundTest, QuestionsThatCannotBeStoredStopTheRoundAsThePlayersOwnFailure)
{
    searching("aaa");
    ASSERT_TRUE(cloud::blockingWait(DuelStore(store).claimRobot("aaa")));
    auto flaky = std::make_shared<testing_support::JitterStore>(project.openStore(), 3, &inFlight);
    QuestionRound round(flaky, "aaa", "ROBOT", "questions");
    bool failed = false, gone = false;
    QObject::connect(&round, &QuestionRound::failed, [&] { failed = true; });
    QObject::connect(&round, &QuestionRound::partnerGone, [&] { gone = true; });
    velnor::LogCapture log;
    // Armed before start, so the failures hit the storing of the questions. Two are needed because
    // a write that fails once is tried again.
    flaky->failNextCommits(2);
    round.start();
    ASSERT_TRUE(drive([&] { return failed && inFlight == 0; }));
    EXPECT_EQ(round.phase(), QuestionRound::Phase::Failed);
    // Goes past the 60 s after which a waiting round reports its partner gone. A wait still
    // running after the failure would show up here as a second signal or a changed phase.
    seconds(61);
    EXPECT_FALSE(gone);
    EXPECT_EQ(round.phase(), QuestionRound::Phase::Failed);
    EXPECT_FALSE(get("challenges/aaa_ROBOT").data().value("start").toBool(false));
}

// A right answer whose write was applied but whose reply was lost is sent
// again; it still counts 2 points, once. Another question counts again.
TEST_F(QuestionRoundTest, AnAnswerWhoseReplyWasLostCountsOnce)
{
    searching("aaa");
    ASSERT_TRUE(cloud::blockingWait(DuelStore(store).claimRobot("aaa")));
    auto losing = std::make_shared<LostAnswerStore>(project.openStore());
    QuestionRound round(losing, "aaa", "ROBOT", "questions");
    bool finished = false;
    QObject::connect(&round, &QuestionRound::finished, [&] { finished = true; });
    round.start();
    ASSERT_TRUE(drive([&] { return round.phase() == QuestionRound::Phase::Playing; }));
    for (int question = 0; question < 2; ++question) {
        SCOPED_TRACE(question);
        ASSERT_EQ(round.currentIndex(), question);
        // Starting the round has already made commits, so the wait below compares with this count
        // and not with zero.
        const int before = losing->commits;
        losing->loseNext = 1;
        round.submitAnswer(QStringLiteral("right"));
        // One commit is the write that was applied with its reply lost, the other is the repeat.
        ASSERT_TRUE(drive([&] { return losing->commits == before + 2; })) << "the lost write was tried again";
        settle();
        // Expects 2 after the first question and 4 after the second. If the repeat counted as
        // well, the first check would already read 4.
        EXPECT_EQ(get("challenges/aaa_ROBOT").data().value("aaaScore").toInt(0), 2 * (question + 1));
        clock.advanceMs(4'000);
        settle();
    }
    ASSERT_TRUE(drive([&] { return finished; }));
    EXPECT_EQ(user("aaa").value("totalscore").toInt(0), 4);

    // Repeating a question's points on the store counts nothing more.
    EXPECT_FALSE(cloud::blockingWait(DuelStore(store).addPoints("aaa_ROBOT", "aaa", 1)));
    // A repeat that counted would make this 6.
    EXPECT_EQ(get("challenges/aaa_ROBOT").data().value("aaaScore").toInt(0), 4);
}

TEST_F(QuestionRoundTest, EmptyPoolEndsBothSidesAtOnceWithNoPoints)
{
    patch("questions/q0", {{"chapter", "elsewhere"}});
    patch("questions/q1", {{"chapter", "elsewhere"}});
    auto robot = robotRound();
    // The round has finished within robotRound, without the clock moving: with no questions there
    // is neither a countdown nor a pause.
    EXPECT_EQ(robot->phase(), QuestionRound::Phase::Finished);
    EXPECT_EQ(get("challenges/aaa_ROBOT").data().value("ROBOTScore"), Value(0));

    searching("bbb");
    searching("ccc");
    ASSERT_TRUE(cloud::blockingWait(DuelStore(store).claim("bbb", "ccc", serverNow())));
    QuestionRound selector(store, "ccc", "bbb", "questions");
    // The listener has its own connection, so it learns of the selector's writes through the
    // project and not through a shared store object.
    QuestionRound listener(project.openStore(), "bbb", "ccc", "questions");
    EXPECT_TRUE(selector.isSelecting());
    EXPECT_FALSE(listener.isSelecting());
    // The listener starts first, so it is already waiting when the selector finds the pool empty
    // and ends the duel for both.
    listener.start();
    selector.start();
    settle();
    EXPECT_EQ(selector.phase(), QuestionRound::Phase::Finished);
    EXPECT_EQ(listener.phase(), QuestionRound::Phase::Finished);
    const ValueMap doc = get("challenges/ccc_bbb").data();
    EXPECT_EQ(doc.value("endbbb"), Value(true));
    EXPECT_EQ(doc.value("endccc"), Value(true));
    EXPECT_EQ(user("bbb").value("totalscore"), Value(0));
}

TEST_F(QuestionRoundTest, ListenerTakesOnlyThisDuelsQuestionsOnceAndGivesUpAfterAMinute)
{
    // An earlier duel of the same pair is still stored, started, with its questions.
    ValueMap earlier;
    earlier.insert("user1", "bbb");
    earlier.insert("user2", "ccc");
    earlier.insert("questions", cloud::ValueList{Value(ValueMap{{"question", "earlier"}})});
    // One hour in the past. The document is otherwise ready to play, with questions and the start
    // flag set, so the pairing time is what marks it as an earlier duel.
    earlier.insert("pairedAt", cloud::Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch() - 3'600'000));
    earlier.insert("start", true);
    put("challenges/ccc_bbb", earlier);
    searching("bbb");
    QuestionRound listener(store, "bbb", "ccc", "questions");
    listener.start();
    settle();
    seconds(5);
    EXPECT_EQ(listener.phase(), QuestionRound::Phase::Loading) << "an earlier duel's questions were taken";

    // This duel's questions arrive; later versions of the document change nothing.
    ValueMap now = earlier;
    // A fresh server time makes this the current pairing. The start flag and both players are
    // carried over unchanged from the earlier document.
    now.insert("pairedAt", cloud::FieldValue::serverTimestamp());
    now.insert("questions", cloud::ValueList{Value(ValueMap{{"question", "now"}, {"choices", Value(QStringList{"x"})},
                                                            {"correctAnswer", "x"}})});
    put("challenges/ccc_bbb", now);
    settle();
    ASSERT_EQ(listener.phase(), QuestionRound::Phase::Playing);
    EXPECT_EQ(listener.questions().at(0).value("question"), Value("now"));
    seconds(3);
    // A change to the partner's score sends the listener a new snapshot that still holds the
    // questions. Taking them again would put the clock back to 30, while 30 - 3 = 27 is expected.
    patch("challenges/ccc_bbb", {{"cccScore", 2}});
    settle();
    EXPECT_EQ(listener.remainingSeconds(), 27) << "a later snapshot restarted the clock";

    // A partner who never writes the questions: the listener gives up after 60 s.
    searching("ddd");
    put("challenges/eee_ddd", {{"user1", "eee"}, {"user2", "ddd"}, {"questions", cloud::ValueList{}}});
    QuestionRound lonely(store, "ddd", "eee", "questions");
    bool gone = false;
    QObject::connect(&lonely, &QuestionRound::partnerGone, [&] { gone = true; });
    lonely.start();
    settle();
    // Stops one second short of the limit, so the two checks together fix the wait at exactly 60
    // s.
    seconds(59);
    EXPECT_FALSE(gone);
    seconds(1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(lonely.phase(), QuestionRound::Phase::PartnerGone);
}

} // namespace
