// The duel's store steps: claims that commit only for two searching players,
// exclusive under concurrent clients, the search kept when a claim came first,
// questions stored once, and round ends counted once.
#include "duel_fixture.h"
#include "forwarding_store.h"

#include "services/duel_store.h"
#include "services/match_search.h"
#include "toolkit/clock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QHash>
#include <QThread>

using namespace duel;
using namespace duel_testing;
using cloud::Value;
using cloud::ValueMap;

namespace {

TEST_F(DuelStoreTest, ClaimWritesTheChallengeAndBothPlayersTogether)
{
    searching(QStringLiteral("aaa"), {{kMaths, {kPrior}}, {kHistory, {kDates}}});
    searching(QStringLiteral("bbb"), {{kHistory, {kDates}}});
    const DuelStore steps(store);
    ASSERT_TRUE(cloud::blockingWait(steps.claim(QStringLiteral("aaa"), QStringLiteral("bbb"), serverNow())));

    // The id puts the greater uid first, whoever claims: here aaa claims bbb and gets bbb_aaa, and
    // further down ddd claims ccc and gets ddd_ccc. Two players claiming each other therefore meet
    // at one document. The claimer is recorded as user1.
    const ValueMap c = get(QStringLiteral("challenges/bbb_aaa")).data();
    EXPECT_EQ(c.keys(), (QStringList{"user1", "user2", "user1Score", "user2Score", "user1Selections",
                                     "user2Selections", "questions", "pairedAt"}));
    EXPECT_EQ(c.value("user1"), Value("aaa"));
    EXPECT_EQ(c.value("user2"), Value("bbb"));
    EXPECT_EQ(c.value("user1Score"), Value(0));
    EXPECT_EQ(selectionsFrom(c.value("user1Selections")), (Selections{{kMaths, {kPrior}}, {kHistory, {kDates}}}));
    EXPECT_EQ(selectionsFrom(c.value("user2Selections")), (Selections{{kHistory, {kDates}}}));
    EXPECT_EQ(c.value("questions"), Value(cloud::ValueList{}));
    EXPECT_TRUE(c.value("pairedAt").isTimestamp());
    // The flag is absent until chooseQuestions() stores the questions and sets it to true, so a
    // fresh claim can be told from a duel that has its list, even an empty one.
    EXPECT_FALSE(c.contains("start"));
    // Each player's document names the other one and goes offline in the same claim, which takes
    // both out of the search.
    for (const auto& [me, other] : {std::pair{"aaa", "bbb"}, std::pair{"bbb", "aaa"}}) {
        EXPECT_EQ(user(me).value("matchedWith"), Value(other));
        EXPECT_EQ(user(me).value("online"), Value(false));
    }
}

TEST_F(DuelStoreTest, ClaimIsRefusedUnlessBothStillSearch)
{
    // Each case starts from two players who are searching and changes the stored state through
    // arrange, so a refusal can be put down to that one change.
    struct Case {
        const char* name;
        std::function<void(DuelStoreTest&)> arrange;
    };
    const QList<Case> cases = {
        {"opponent left", [](DuelStoreTest& t) { t.patch("users/bbb", {{"online", false}}); }},
        {"opponent paired elsewhere", [](DuelStoreTest& t) { t.patch("users/bbb", {{"matchedWith", "ccc"}}); }},
        {"opponent with the robot",
         [](DuelStoreTest& t) { t.patch("users/bbb", {{"matchedWith", "ROBOT"}, {"online", false}}); }},
        {"claimer paired meanwhile", [](DuelStoreTest& t) { t.patch("users/aaa", {{"matchedWith", "ccc"}}); }},
        {"claimer left", [](DuelStoreTest& t) { t.patch("users/aaa", {{"online", false}}); }},
        {"opponent searching for a minute (crashed client)",
         [](DuelStoreTest& t) { t.searching("bbb", {{kMaths, {kPrior}}}, 60'000); }},
        {"opponent without a search start", [](DuelStoreTest& t) { t.patch("users/bbb", {{"searchStartTime", nullptr}}); }},
        {"opponent changed the choice",
         [](DuelStoreTest& t) { t.patch("users/bbb", {{"selections", toValue({{kHistory, {kDates}}})}}); }},
        {"opponent has no document", [](DuelStoreTest& t) { cloud::blockingWait(t.store->doc("users/bbb").del()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        searching(QStringLiteral("aaa"));
        // The usual opponent began searching 20 seconds ago, given in milliseconds. The crashed
        // client's case writes the same search again with an age of 60 seconds.
        searching(QStringLiteral("bbb"), {{kMaths, {kPrior}}}, 20'000);
        // Removes the challenge before each case, so that the check for its absence speaks about
        // this claim alone.
        cloud::blockingWait(store->doc("challenges/bbb_aaa").del());
        c.arrange(*this);
        // Taken after arrange, so the comparison below shows that a refused claim leaves both
        // player documents exactly as it found them.
        const ValueMap a = user("aaa"), b = user("bbb");
        EXPECT_FALSE(cloud::blockingWait(DuelStore(store).claim("aaa", "bbb", serverNow())));
        EXPECT_FALSE(get("challenges/bbb_aaa").exists());
        EXPECT_EQ(user("aaa"), a);
        EXPECT_EQ(user("bbb"), b);
    }
    // Bad arguments are refused even while aaa is searching: a player cannot claim itself, and an
    // id with a slash would add segments to a document path.
    searching(QStringLiteral("aaa"));
    EXPECT_FALSE(cloud::blockingWait(DuelStore(store).claim("aaa", "aaa", serverNow())));
    EXPECT_FALSE(cloud::blockingWait(DuelStore(store).claim("aaa", "users/bbb", serverNow())));
}

// Two steps of different clients started in the same moment, over many
// interleavings of their reads and commits.
struct Race {
    const char* name;
    QStringList searchers;
    // Both steps return a text that is empty when the step lost and names the result when it won,
    // so the checks can compare emptiness to find the winner.
    std::function<QCoro::Task<QString>(DuelStore, cloud::Timestamp)> first, second;
    std::function<void(const QString&, const QString&, DuelStoreTest&)> expect;
};

// (Results built in statements of their own: GCC 12 frees a temporary of a
// co_return expression too early.)
QCoro::Task<QString> claimStep(DuelStore s, QString me, QString other, cloud::Timestamp now)
{
    // The store and the uids are taken by value because the coroutine goes on after the race's
    // lambda has returned, when references to its temporaries would dangle.
    const bool claimed = co_await s.claim(me, other, now);
    QString out;
    if (claimed)
        out = me + QStringLiteral(">") + other;
    co_return out;
}
QCoro::Task<QString> robotStep(DuelStore s, QString me)
{
    const bool claimed = co_await s.claimRobot(me);
    QString out;
    if (claimed)
        out = me + QStringLiteral(">ROBOT");
    co_return out;
}
QCoro::Task<QString> leaveStep(DuelStore s, QString me)
{
    const QString opponent = co_await s.leave(me);
    QString out;
    // leave() returns the opponent if a claim came first, so here an empty answer is the success,
    // the reverse of the two steps above.
    if (opponent.isEmpty())
        out = me + QStringLiteral(" left");
    co_return out;
}
// QCoro tasks start running when they are created, so two calls in a row put two steps in flight
// together. The result is stored before the flag is set, hence a true flag means that the text is
// ready. Both pointers must stay valid until then.
QCoro::Task<> into(QCoro::Task<QString> task, QString* out, bool* done)
{
    *out = co_await std::move(task);
    *done = true;
}

TEST_F(DuelStoreTest, ConcurrentClaimsPairEachPlayerOnce)
{
    const QList<Race> races = {
        {"two players claim each other",
         {"aaa", "bbb"},
         [](DuelStore s, cloud::Timestamp n) { return claimStep(s, "aaa", "bbb", n); },
         [](DuelStore s, cloud::Timestamp n) { return claimStep(s, "bbb", "aaa", n); },
         [](const QString& r1, const QString& r2, DuelStoreTest& t) {
             // One of the two must be empty and the other not: both winning would pair the players
             // twice, and both losing would leave them unpaired although each was free.
             EXPECT_NE(r1.isEmpty(), r2.isEmpty()) << r1.toStdString() << r2.toStdString();
             const QString winner = r1.isEmpty() ? "bbb" : "aaa";
             EXPECT_EQ(t.get("challenges/bbb_aaa").data().value("user1"), Value(winner));
         }},
        {"two clients claim one player",
         {"aaa", "bbb", "ccc"},
         [](DuelStore s, cloud::Timestamp n) { return claimStep(s, "aaa", "ccc", n); },
         [](DuelStore s, cloud::Timestamp n) { return claimStep(s, "bbb", "ccc", n); },
         [](const QString& r1, const QString& r2, DuelStoreTest& t) {
             // The player ccc can go to one claimer only. The loser's document must look
             // untouched, still online and unmatched, and no challenge may be left behind under
             // its id.
             EXPECT_NE(r1.isEmpty(), r2.isEmpty());
             const QString winner = r1.isEmpty() ? "bbb" : "aaa";
             const QString loser = r1.isEmpty() ? "aaa" : "bbb";
             EXPECT_EQ(t.user("ccc").value("matchedWith"), Value(winner));
             EXPECT_EQ(t.user(loser).value("matchedWith"), Value());
             EXPECT_EQ(t.user(loser).value("online"), Value(true)); // searches on
             EXPECT_FALSE(t.get("challenges/ccc_" + loser).exists());
         }},
        {"a claim meets the robot deadline",
         {"aaa", "bbb"},
         [](DuelStore s, cloud::Timestamp n) { return claimStep(s, "aaa", "bbb", n); },
         [](DuelStore s, cloud::Timestamp) { return robotStep(s, "bbb"); },
         [](const QString& r1, const QString& r2, DuelStoreTest& t) {
             EXPECT_NE(r1.isEmpty(), r2.isEmpty());
             EXPECT_EQ(t.user("bbb").value("matchedWith"), Value(r1.isEmpty() ? "ROBOT" : "aaa"));
             // Only the winner's challenge may exist. If the robot wins, aaa gets nothing, and if
             // the claim wins, no robot duel is left over for bbb.
             EXPECT_EQ(t.get("challenges/bbb_ROBOT").exists(), r1.isEmpty());
             EXPECT_EQ(t.get("challenges/bbb_aaa").exists(), !r1.isEmpty());
         }},
        {"a claim meets a departure",
         {"aaa", "bbb"},
         [](DuelStore s, cloud::Timestamp n) { return claimStep(s, "aaa", "bbb", n); },
         [](DuelStore s, cloud::Timestamp) { return leaveStep(s, "bbb"); },
         [](const QString& r1, const QString& r2, DuelStoreTest& t) {
             EXPECT_NE(r1.isEmpty(), r2.isEmpty());
             EXPECT_EQ(t.user("bbb").value("online"), Value(false));
             // bbb is offline in both outcomes, since a claim clears the flag as well. Only
             // matchedWith tells whether the player left alone or was paired first.
             EXPECT_EQ(t.user("bbb").value("matchedWith"), r1.isEmpty() ? Value() : Value("aaa"));
         }},
    };
    for (const Race& race : races) {
        // Counts the seeds for each pair of results, for example "aaa>bbb|" when the first step
        // wins and "|bbb>aaa" when the second does. Two different keys are needed, or the race
        // would have tested one order only.
        QHash<QString, int> outcomes;
        for (quint32 seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(std::string(race.name) + " seed " + std::to_string(seed));
            for (const QString& uid : race.searchers)
                searching(uid, {{kMaths, {kPrior}}}, 5'000);
            // Clears the challenges any of the races could have written, as one left from an
            // earlier seed would upset the checks for existing documents.
            for (const char* id : {"challenges/bbb_aaa", "challenges/ccc_aaa", "challenges/ccc_bbb",
                                   "challenges/bbb_ROBOT"})
                cloud::blockingWait(store->doc(id).del());
            QString r1, r2;
            bool d1 = false, d2 = false;
            // Each step gets a client number of its own: seed 3 uses 6 and 7, and seed 4 uses 8
            // and 9. The two steps thus run on separate clients with a different pair for each
            // seed.
            auto t1 = into(race.first(DuelStore(client(seed * 2)), serverNow()), &r1, &d1);
            auto t2 = into(race.second(DuelStore(client(seed * 2 + 1)), serverNow()), &r2, &d2);
            ASSERT_TRUE(drive([&] { return d1 && d2; }));
            race.expect(r1, r2, *this);
            ++outcomes[r1 + "|" + r2];
        }
        // Both orders of winning happen among the interleavings.
        EXPECT_GE(outcomes.size(), 2) << race.name;
    }
}

TEST_F(DuelStoreTest, SearchStartKeepsAClaimMadeSinceTheSubjectChoice)
{
    const DuelStore steps(store);
    cloud::blockingWait(steps.saveSelections("aaa", {{kMaths, {kPrior}}}));
    const ValueMap saved = user("aaa");
    // Only the first four keys and their order are fixed here, so the document may hold more after
    // them.
    EXPECT_EQ(saved.keys().mid(0, 4), (QStringList{"online", "selections", "matchedWith", "searchStartTime"}));
    EXPECT_TRUE(saved.value("searchStartTime").isTimestamp());

    // Nobody claimed: the search is announced again with a new start.
    EXPECT_EQ(cloud::blockingWait(steps.announceSearch("aaa")), QString());
    EXPECT_EQ(user("aaa").value("online"), Value(true));
    // Equal times are accepted, because two writes close together can get the same server time.
    EXPECT_GE(user("aaa").value("searchStartTime").asTimestamp(), saved.value("searchStartTime").asTimestamp());

    // Claimed in between: the pairing stays as written.
    searching("bbb");
    ASSERT_TRUE(cloud::blockingWait(steps.claim("bbb", "aaa", serverNow())));
    const ValueMap claimed = user("aaa");
    // The answer names the opponent who came first, and the whole document is compared so that
    // even a renewed search start would be noticed.
    EXPECT_EQ(cloud::blockingWait(steps.announceSearch("aaa")), QStringLiteral("bbb"));
    EXPECT_EQ(user("aaa"), claimed);
    // Leaving now writes nothing either.
    EXPECT_EQ(cloud::blockingWait(steps.leave("aaa")), QStringLiteral("bbb"));
    EXPECT_EQ(user("aaa"), claimed);
}

// A connection whose transactions wait while `held` is set: a leave that is
// late, as on a slow network.
class HeldStore : public testing_support::ForwardingFirestore {
public:
    using ForwardingFirestore::ForwardingFirestore;
    bool held = false;
    int waiting = 0;
    QCoro::Task<QString> beginTransaction() override
    {
        auto inner = m_inner;
        ++waiting;
        // Sleeps in short steps instead of blocking, so the event loop keeps turning and the test
        // can work on other stores while this transaction is held.
        while (held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        // Falls before the inner transaction begins, so a count of 0 means released and not
        // finished. This is why the test below keeps processing events for a while after it sees
        // 0.
        --waiting;
        co_return co_await inner->beginTransaction();
    }
};

// The player leaves the waiting screen and starts a new search before that
// leave reaches the store: the leave ends the old search only, never the new.
TEST_F(DuelStoreTest, ALateLeaveEndsOnlyTheSearchItBelongsTo)
{
    cloud::blockingWait(DuelStore(store).saveSelections("aaa", {{kMaths, {kPrior}}}));
    // Turns the event loop for at most 5000 rounds of a millisecond or more, then asks once again,
    // so a condition met in the last round still counts.
    const auto wait = [](auto done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return done();
    };
    // The first search has a connection of its own, so holding it does not hold the second search,
    // which uses the fixture's store.
    auto slow = std::make_shared<HeldStore>(project.openStore());
    auto first = std::make_unique<MatchSearch>(slow, "aaa");
    first->start();
    ASSERT_TRUE(wait([&] { return first->isAnnounced(); }));
    // Held only once the announcement is through. The one transaction seen waiting below is then
    // the leave that the destruction of the search sets off.
    slow->held = true;
    first.reset(); // the player goes back; the leave waits on the network
    ASSERT_TRUE(wait([&] { return slow->waiting == 1; }));
    QThread::msleep(5); // the new search starts later in server time

    MatchSearch second(store, "aaa");
    second.start();
    ASSERT_TRUE(wait([&] { return second.isAnnounced(); }));
    // Released only after the new search is announced: the old leave must meet the new search in
    // the store for this test to mean anything.
    slow->held = false;
    ASSERT_TRUE(wait([&] { return slow->waiting == 0; }));
    // The old leave ran through: its transaction commits and changes nothing.
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_EQ(user("aaa").value("online"), Value(true));
    EXPECT_TRUE(second.isSearching());

    // The new search's own leave ends it.
    second.leave();
    // Shows that a leave does take the player offline when it belongs to the current search.
    // Without this, a leave that never did anything would pass the check above.
    ASSERT_TRUE(wait([&] { return user("aaa").value("online") == Value(false); }));
}

TEST_F(DuelStoreTest, LeavingWhileTheSearchIsAnnouncedLeavesNoWaitingPlayer)
{
    // The pauses before another attempt of a transaction are timers of this
    // clock: every retry of the leave is moved through before the check.
    toolkit::FakeClock clock(QDateTime::currentDateTime());
    toolkit::ScopedClock scoped(&clock);
    // Takes turns between letting the running store calls finish and jumping to the next timer,
    // which may start new calls. It is settled when no timer is left. The limit of 100 turns makes
    // endless retries fail the test instead of hanging it.
    const auto settle = [&] {
        for (int pauses = 0; pauses < 100; ++pauses) {
            if (!drive([&] { return inFlight == 0; }))
                return false;
            if (!clock.advanceToNextTimer())
                return true;
        }
        return false;
    };
    for (quint32 seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        cloud::blockingWait(DuelStore(store).saveSelections("aaa", {{kMaths, {kPrior}}}));
        auto search = std::make_unique<MatchSearch>(client(seed), "aaa");
        search->start();
        // Gives the announcement 0 to 3 turns of the event loop before the search is destroyed.
        // Seed 4 gives none and seed 7 gives three, so the 20 seeds try each distance five times.
        for (quint32 turn = 0; turn < seed % 4; ++turn)
            QCoreApplication::processEvents(); // the announcement is somewhere on its way
        search.reset();                        // the player goes back
        ASSERT_TRUE(settle());
        EXPECT_EQ(user("aaa").value("online"), Value(false));
    }
}

// The number goes into the question's text, which makes each text unique and lets the test count
// distinct questions later.
ValueMap bankQuestion(const QString& material, const QString& chapter, int n)
{
    ValueMap q;
    q.insert("material", material);
    q.insert("chapter", chapter);
    q.insert("question", QStringLiteral("q%1").arg(n));
    q.insert("choices", Value(QStringList{"a", "b"}));
    q.insert("correctAnswer", "a");
    q.insert("extra", n); // copied along
    return q;
}

TEST_F(DuelStoreTest, QuestionsAreChosenFromTheCommonChaptersAndStoredOnce)
{
    // Eight questions for each common chapter make 16 candidates. A list of ten cannot come from
    // one chapter alone, and six are left over, so the choice can differ between two choosers.
    for (int i = 0; i < 8; ++i)
        put(QStringLiteral("questions/m%1").arg(i), bankQuestion(kMaths, kPrior, i));
    for (int i = 0; i < 8; ++i)
        put(QStringLiteral("questions/h%1").arg(i), bankQuestion(kHistory, kDates, 100 + i));
    put("questions/other", bankQuestion(kHistory, QStringLiteral("شخصيات الوحدة الاولى"), 200));
    put("questionsfr/m", bankQuestion(kMaths, kPrior, 300));
    // Both players share one maths and one history chapter, listed in a different subject order.
    // The second history chapter is the choice of aaa alone, so its question must stay out.
    searching("aaa", {{kMaths, {kPrior}}, {kHistory, {kDates, QStringLiteral("شخصيات الوحدة الاولى")}}});
    searching("bbb", {{kHistory, {kDates}}, {kMaths, {kPrior}}});
    ASSERT_TRUE(cloud::blockingWait(DuelStore(store).claim("aaa", "bbb", serverNow())));
    // Read once before either chooser runs, so both begin with a challenge that has no questions
    // yet and only the store can settle which list counts.
    const ValueMap created = get("challenges/bbb_aaa").data();

    // Two choosers at once (a second screen of the selecting player): one stores, both play that list.
    ChosenQuestions c1, c2;
    bool d1 = false, d2 = false;
    // Different seeds make the choosers draw independently. Equal lists at the end then show that
    // the one who came second took over the stored list.
    QRandomGenerator r1(1), r2(2);
    auto choose = [](DuelStore s, ValueMap data, QRandomGenerator* r, ChosenQuestions* out,
                     bool* done) -> QCoro::Task<> {
        *out = co_await s.chooseQuestions("bbb_aaa", "questions", data, r);
        *done = true;
    };
    auto t1 = choose(DuelStore(client(5)), created, &r1, &c1, &d1);
    auto t2 = choose(DuelStore(client(6)), created, &r2, &c2, &d2);
    ASSERT_TRUE(drive([&] { return d1 && d2; }));
    EXPECT_EQ(int(c1.wrote) + int(c2.wrote), 1);
    EXPECT_EQ(c1.questions, c2.questions);
    const ValueMap started = get("challenges/bbb_aaa").data();
    EXPECT_EQ(started.value("start"), Value(true));
    QList<ValueMap> stored;
    for (const Value& q : started.value("questions").toList())
        stored.append(q.toMap());
    EXPECT_EQ(stored, c1.questions);
    ASSERT_EQ(stored.size(), 10);
    QSet<QString> distinct;
    for (const ValueMap& q : stored) {
        distinct.insert(q.value("question").toString());
        EXPECT_TRUE(q.value("chapter") == Value(kPrior) || q.value("chapter") == Value(kDates));
        EXPECT_TRUE(q.contains("extra"));
    }
    EXPECT_EQ(distinct.size(), 10);

    // Nothing in common in the bank: an empty list, started.
    searching("ccc", {{kHistory, {QStringLiteral("شخصيات الوحدة الاولى")}}});
    searching("ddd", {{kHistory, {QStringLiteral("شخصيات الوحدة الاولى")}}});
    // Moves the only bank question of the chapter that ccc and ddd share, so the players still
    // have a choice in common but the bank has nothing for it.
    patch("questions/other", {{"chapter", "moved"}});
    ASSERT_TRUE(cloud::blockingWait(DuelStore(store).claim("ddd", "ccc", serverNow())));
    const ChosenQuestions none = cloud::blockingWait(
        DuelStore(store).chooseQuestions("ddd_ccc", "questions", get("challenges/ddd_ccc").data(), nullptr));
    EXPECT_TRUE(none.questions.isEmpty());
    // An empty list is still a write and still sets the start flag, so the challenge does not stay
    // unstarted for want of questions.
    EXPECT_TRUE(none.wrote);
    EXPECT_EQ(get("challenges/ddd_ccc").data().value("start"), Value(true));
}

TEST_F(DuelStoreTest, RoundEndsAddToTheTotalOnceEvenAtTheSameMoment)
{
    put("users/aaa", {{"username", "a"}, {"totalscore", 7}});
    // A player's points and end mark live in fields named after the uid, here aaaScore and endaaa.
    // The third challenge has no score field, for the case of no right answer at the end.
    put("challenges/x_aaa", {{"user1", "aaa"}, {"user2", "x"}, {"aaaScore", 6}});
    put("challenges/y_aaa", {{"user1", "aaa"}, {"user2", "y"}, {"aaaScore", 4}});
    put("challenges/z_aaa", {{"user1", "aaa"}, {"user2", "z"}});
    for (quint32 seed = 0; seed < 10; ++seed) {
        // Puts the total back to 7 and removes the end marks, because a round that is already
        // marked would not be counted again with the next seed.
        patch("users/aaa", {{"totalscore", 7}});
        for (const char* id : {"challenges/x_aaa", "challenges/y_aaa", "challenges/z_aaa"})
            patch(id, {{"endaaa", cloud::FieldValue::deleteField()}});
        // Two rounds of one player ending together on two connections, and one of them twice.
        RoundEnd e1, e2, e3;
        int done = 0;
        auto end = [](DuelStore s, QString id, RoundEnd* out, int* done) -> QCoro::Task<> {
            *out = co_await s.endRound(id, "aaa");
            // Raised after the result is stored, so a count of 3 means that all three results can
            // be read.
            ++*done;
        };
        auto t1 = end(DuelStore(client(seed * 3)), "x_aaa", &e1, &done);
        auto t2 = end(DuelStore(client(seed * 3 + 1)), "y_aaa", &e2, &done);
        auto t3 = end(DuelStore(client(seed * 3 + 2)), "x_aaa", &e3, &done);
        ASSERT_TRUE(drive([&] { return done == 3; }));
        // 7 + 6 + 4 = 17. Counting the repeated end of x_aaa twice would give 23, and losing one
        // of two simultaneous additions would give 13 or 11.
        EXPECT_EQ(user("aaa").value("totalscore"), Value(17)) << "seed " << seed;
        EXPECT_EQ(int(e1.counted) + int(e3.counted), 1);
        // Both calls for this round report its 6 points, also the one that did not add them. Only
        // counted tells which call changed the total.
        EXPECT_EQ(e1.points, 6);
        EXPECT_EQ(e3.points, 6);
        EXPECT_EQ(get("challenges/x_aaa").data().value("endaaa"), Value(true));
    }
    // No right answer: 0 points, and a players document without a total gets one.
    cloud::blockingWait(store->doc("users/aaa").del());
    const RoundEnd zero = cloud::blockingWait(DuelStore(store).endRound("z_aaa", "aaa"));
    EXPECT_EQ(zero.points, 0);
    // The document was deleted just before, so endRound() has to create it, and the total is the
    // only field it may write.
    EXPECT_EQ(user("aaa"), (ValueMap{{"totalscore", 0}}));
}

} // namespace
