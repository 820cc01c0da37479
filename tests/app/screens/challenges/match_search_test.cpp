// One player's search on the fake clock: the passes every 10 s, the robot at
// the first pass 45 s after the search began on this client's clock (whatever
// the server's clock says), and a claimed player following its pairing.
#include "duel_fixture.h"

#include "services/match_search.h"
#include "services/question_round.h"
#include "toolkit/clock.h"

using namespace duel;
using namespace duel_testing;
using cloud::Value;

namespace {

// Steps a fake clock by hand under a MatchSearch and reads the outcome from the `paired` signal,
// passesRun() and the stored documents. Every test first creates `clock` and installs it with a
// ScopedClock, because seconds() dereferences `clock` and the search has to start its timers on
// it. The tests then call seconds() to move time, and drive() where a result must arrive without
// the clock moving.
class MatchSearchTest : public DuelStoreTest {
protected:
    void seconds(int n)
    {
        // One jump of n seconds could fire several passes before the store work of the first had
        // ended. Moving one second and then waiting for `inFlight` to reach 0 lets a pass finish
        // near its own time.
        for (int i = 0; i < n; ++i) {
            clock->advanceMs(1000);
            drive([&] { return inFlight == 0; });
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<toolkit::FakeClock> clock;
};

TEST_F(MatchSearchTest, LonePlayerMeetsTheRobotAtTheFiftySecondPass)
{
    // This client's clock runs an hour ahead of, or behind, the server's.
    for (const qint64 skew : {0LL, 3'600'000LL, -3'600'000LL}) {
        SCOPED_TRACE(skew);
        clock = std::make_unique<toolkit::FakeClock>(QDateTime::currentDateTime().addMSecs(skew));
        // Declared before the search, so each turn ends with the search destroyed first, then this
        // scope; the clock object is replaced only after both are gone.
        toolkit::ScopedClock scoped(clock.get());
        cloud::blockingWait(DuelStore(store).saveSelections("aaa", {{kMaths, {kPrior}}}));
        searching("ghost", {{kMaths, {kPrior}}}, 90'000); // a crashed client, online for 90 s
        MatchSearch search(client(1), "aaa");
        QString opponent;
        QObject::connect(&search, &MatchSearch::paired, [&](const QString& o) { opponent = o; });
        search.start();
        // Passes fall at 10, 20, 30 and 40 s, which makes four by 49 s. The fifth, at 50 s, is the
        // first at or past 45 s, so one more second brings the robot.
        seconds(49);
        EXPECT_TRUE(opponent.isEmpty());
        EXPECT_EQ(search.passesRun(), 4);
        seconds(1);
        EXPECT_EQ(opponent, QStringLiteral("ROBOT"));
        EXPECT_EQ(search.passesRun(), 5);
        EXPECT_EQ(user("aaa").value("matchedWith"), Value("ROBOT"));
        EXPECT_EQ(user("ghost").value("matchedWith"), Value());
        EXPECT_TRUE(get("challenges/aaa_ROBOT").exists());
    }
}

TEST_F(MatchSearchTest, ClaimedPlayerFollowsThePairingBetweenPasses)
{
    clock = std::make_unique<toolkit::FakeClock>(QDateTime::currentDateTime());
    toolkit::ScopedClock scoped(clock.get());
    cloud::blockingWait(DuelStore(store).saveSelections("aaa", {{kMaths, {kPrior}}}));
    MatchSearch search(client(2), "aaa");
    QStringList paired;
    QObject::connect(&search, &MatchSearch::paired, [&](const QString& o) { paired << o; });
    search.start();
    seconds(3);
    searching("bbb");
    ASSERT_TRUE(cloud::blockingWait(DuelStore(store).claim("bbb", "aaa", serverNow())));
    drive([&] { return !paired.isEmpty(); });
    EXPECT_EQ(paired, QStringList{"bbb"});
    seconds(60); // its later passes do nothing
    EXPECT_EQ(paired, QStringList{"bbb"});
    // The claim came about 3 s in, before the first pass at 10 s, so the count stays 0 although
    // the clock goes on past 60 s.
    EXPECT_EQ(search.passesRun(), 0);
    EXPECT_FALSE(get("challenges/aaa_ROBOT").exists());
}

TEST_F(MatchSearchTest, AnOlderClientsPlainPairingBatchIsPlayed)
{
    clock = std::make_unique<toolkit::FakeClock>(QDateTime::currentDateTime());
    toolkit::ScopedClock scoped(clock.get());
    put("questions/q", {{"material", kMaths}, {"chapter", kPrior}, {"question", "q"},
                        {"choices", Value(QStringList{"a"})}, {"correctAnswer", "a"}});
    cloud::blockingWait(DuelStore(store).saveSelections("zzz", {{kMaths, {kPrior}}}));
    MatchSearch search(client(3), "zzz");
    QString opponent;
    QObject::connect(&search, &MatchSearch::paired, [&](const QString& o) { opponent = o; });
    search.start();
    seconds(2);

    // The older client's batch: the challenge without `pairedAt`, both players paired.
    cloud::WriteBatch batch = store->batch();
    batch.set(store->doc("challenges/zzz_aaa"),
              {{"user1", "aaa"}, {"user2", "zzz"}, {"user1Score", 0}, {"user2Score", 0},
               {"user1Selections", toValue({{kMaths, {kPrior}}})}, {"user2Selections", toValue({{kMaths, {kPrior}}})},
               {"questions", cloud::ValueList{}}});
    batch.update(store->doc("users/zzz"), {{"matchedWith", "aaa"}, {"online", false}});
    cloud::blockingWait(batch.commit());
    ASSERT_TRUE(drive([&] { return !opponent.isEmpty(); }));
    EXPECT_EQ(opponent, QStringLiteral("aaa"));

    QuestionRound round(client(4), "zzz", "aaa", "questions");
    ASSERT_TRUE(round.isSelecting());
    round.start();
    ASSERT_TRUE(drive([&] { return round.phase() == QuestionRound::Phase::Playing; }));
    // The batch stored an empty question list, so the round had to fill it from the bank, where
    // `questions/q` matches the chosen chapter.
    EXPECT_TRUE(round.wroteQuestions());
    EXPECT_EQ(get("challenges/zzz_aaa").data().value("start"), Value(true));
}

} // namespace
