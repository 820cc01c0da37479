// Several players search at once, each client on its own connection of one
// local project (operations interleaved by the event loop as separate
// processes would be), on the fake clock, with seeded start times, choices,
// answers and departures. Among them: players starting together (mutual claims
// in one pass), several players wanting the same one, a claim meeting a robot
// deadline or a departure, a crashed client left "online" long ago, and pairs
// whose earlier duel is still stored under the same identifier.
#include "jitter_store.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "services/duel_result.h"
#include "services/match_search.h"
#include "services/question_round.h"
#include "toolkit/clock.h"
#include "toolkit/timer.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace duel;
using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

namespace {

// Plays complete duels between simulated clients, one Simulation per seed, and checks what the
// store holds at the end. run() fills the project through setUp(), then moves the fake clock from
// timer to timer and calls settle() after each move, so store work ends before time goes on. A
// client passes from saveThenSearch() to onPaired(), onRoundChanged(), onRoundFinished() and its
// result watch, each step started by a timer or a signal and recorded in its `state`. check() then
// compares these records with the stored documents and adds to one Figures shared by the seeds,
// which the test judges after the loop.
const QString kMaths = QStringLiteral("رياضيات");
const QString kMathsChapter = QStringLiteral("المكتسبات القبلية");
const QString kHistory = QStringLiteral("التاريخ");
const QString kDates = QStringLiteral("تواريخ الوحدة الاولى");
const QString kPeople = QStringLiteral("شخصيات الوحدة الاولى"); // no question in the bank
const QString kEnglish = QStringLiteral("Anglais");
const QString kEnglishChapter = QStringLiteral("Expression oral");
const QString kGhost = QStringLiteral("ghost0000000000000000000000");

// A run may end in LeftWaiting, LeftRound, Done, GoneInRound or GoneInResult. The other four are
// steps on the way, and check() reports a client still in one of them as stranded.
enum class State { NotStarted, Searching, LeftWaiting, Playing, LeftRound, Result, Done, GoneInRound, GoneInResult };

struct Client {
    QString uid;
    Selections selections;
    qint64 startMs = 0;
    qint64 leaveWaitingAtMs = -1; // absolute fake time, or -1
    int leaveRoundAtQuestion = -1;
    // Empty means the user document gets no `totalscore` field at all, which is a different start
    // from a stored 0; check() counts both as 0.
    std::optional<qint64> initialTotal;
    // The round is handed this generator's address, so it is declared before `context` and
    // destroyed after it.
    QRandomGenerator random;

    std::shared_ptr<cloud::Firestore> store;
    std::unique_ptr<QObject> context; // owns the client's timers and connections
    MatchSearch* search = nullptr;
    QuestionRound* round = nullptr;
    ResultWatch* result = nullptr;

    State state = State::NotStarted;
    QString opponent;
    QString challengeId;
    QList<ValueMap> played;
    bool wroteQuestions = false;
    // Index of the question already planned for. It starts at -1 so that question 0 counts as new.
    int scheduledQuestion = -1;
    // Fake time at which the present wait began: set at the pairing, and set again when the round
    // finishes and the wait for the result starts.
    qint64 waitingSinceMs = 0;
    qint64 goneAfterMs = -1;
};

// Sums over all seeds. Most count clients rather than duels, and the test expects the fault
// counters to be 0 and some of the others to be above 0, as proof that those cases came up.
struct Figures {
    int clients = 0, personDuels = 0, robotDuels = 0, partnerGone = 0, leftWaiting = 0, leftRound = 0,
        emptyRounds = 0, stranded = 0, doublePaired = 0, questionsRewritten = 0, earlierDuelPlayed = 0,
        ghostsClaimed = 0, totalsWrong = 0, unequalRounds = 0;
};

class Simulation {
public:
    explicit Simulation(quint32 seed) : m_seed(seed), m_random(seed), m_clock(QDateTime::currentDateTimeUtc())
    {
    }

    void run(Figures& figures);

private:
    // Fake milliseconds since the run began; it has a meaning only once run() has set `m_start`.
    qint64 nowMs() const { return m_start.msecsTo(m_clock.now()); }
    void setUp();
    void startClient(Client& c);
    void onPaired(Client& c, const QString& opponent);
    void onRoundChanged(Client& c);
    void onRoundFinished(Client& c, const QString& id);
    void settle();
    void check(Figures& figures);
    ValueMap read(const QString& path) { return cloud::blockingWait(m_direct->doc(path).get()).data(); }

    quint32 m_seed;
    QRandomGenerator m_random;
    toolkit::FakeClock m_clock;
    QDateTime m_start;
    testing_support::TempProject m_project;
    std::shared_ptr<cloud::Firestore> m_direct;
    // The clients' stores hold this address and count their running operations in it. It is
    // declared before `m_clients` so that the clients are destroyed first.
    int m_inFlight = 0;
    std::vector<std::unique_ptr<Client>> m_clients;
    QHash<QString, Client*> m_byUid;
};

Selections randomSelections(QRandomGenerator& r)
{
    Selections s;
    // A pass can choose nothing (chance 1/2 × 1/4 × 5/6, about one in ten), and then the draw is
    // repeated, so the result is never empty. It can be `kPeople` alone, which leads to a round
    // without questions.
    for (;;) {
        if (r.bounded(2))
            s.append({kMaths, {kMathsChapter}});
        switch (r.bounded(4)) {
        case 1: s.append({kHistory, {kDates}}); break;
        case 2: s.append({kHistory, {kPeople}}); break;
        case 3: s.append({kHistory, {kDates, kPeople}}); break;
        default: break;
        }
        if (r.bounded(6) == 0)
            s.append({kEnglish, {kEnglishChapter}});
        if (!s.isEmpty())
            return s;
    }
}

ValueMap question(const QString& material, const QString& chapter, int n)
{
    ValueMap q;
    q.insert(QStringLiteral("material"), material);
    q.insert(QStringLiteral("chapter"), chapter);
    q.insert(QStringLiteral("question"), QStringLiteral("%1 / %2 #%3").arg(material, chapter).arg(n));
    q.insert(QStringLiteral("choices"), Value(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    q.insert(QStringLiteral("correctAnswer"), QStringLiteral("b"));
    return q;
}

// A finished duel as the store would still hold it: started, and ended by both users. Its single
// question carries an `earlier` field that the bank's questions lack, which is how check() notices
// a client playing old questions.
ValueMap earlierDuel(const QString& user1, const QString& user2, const Selections& s)
{
    ValueMap old = question(kMaths, kMathsChapter, 99);
    old.insert(QStringLiteral("earlier"), true);
    ValueMap c;
    c.insert(QStringLiteral("user1"), user1);
    c.insert(QStringLiteral("user2"), user2);
    c.insert(QStringLiteral("user1Score"), 0);
    c.insert(QStringLiteral("user2Score"), 0);
    c.insert(QStringLiteral("user1Selections"), toValue(s));
    c.insert(QStringLiteral("user2Selections"), toValue(s));
    c.insert(QStringLiteral("questions"), ValueList{Value(old)});
    c.insert(QStringLiteral("pairedAt"), cloud::Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch() - 3'600'000));
    c.insert(QStringLiteral("start"), true);
    c.insert(QStringLiteral("end") + user1, true);
    c.insert(QStringLiteral("end") + user2, true);
    return c;
}

void Simulation::setUp()
{
    m_direct = m_project.openStore();
    // The bank: questions for maths, the history dates and English; none for
    // the history people, so a duel on those alone has an empty pool.
    int n = 0;
    // `n` runs on through the three loops, giving q1 to q3, q4 to q15 and q16 to q17; starting it
    // again would overwrite earlier questions.
    for (int i = 0; i < 3; ++i)
        cloud::blockingWait(m_direct->collection(QStringLiteral("questions")).doc(QStringLiteral("q%1").arg(++n))
                                .set(question(kMaths, kMathsChapter, i)));
    for (int i = 0; i < 12; ++i)
        cloud::blockingWait(m_direct->collection(QStringLiteral("questions")).doc(QStringLiteral("q%1").arg(++n))
                                .set(question(kHistory, kDates, i)));
    for (int i = 0; i < 2; ++i)
        cloud::blockingWait(m_direct->collection(QStringLiteral("questions")).doc(QStringLiteral("q%1").arg(++n))
                                .set(question(kEnglish, kEnglishChapter, i)));

    // A crashed client: still "online" with everything in common, searching since long ago.
    ValueMap ghost;
    // This user never gets a Client, so it is absent from `m_byUid`. A player paired with it would
    // find no partner in check(), which also verifies that this document is unchanged.
    ghost.insert(QStringLiteral("online"), true);
    ghost.insert(QStringLiteral("selections"),
                 toValue({{kMaths, {kMathsChapter}}, {kHistory, {kDates, kPeople}}, {kEnglish, {kEnglishChapter}}}));
    ghost.insert(QStringLiteral("matchedWith"), nullptr);
    ghost.insert(QStringLiteral("searchStartTime"),
                 cloud::Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch() - 5 * 60'000));
    cloud::blockingWait(m_direct->doc(QStringLiteral("users/") + kGhost).set(ghost));

    // Repeated values weight the draw: three chances in ten to start at 0, two in ten at 40 s.
    // Equal starts make the passes of different clients coincide.
    static const qint64 starts[] = {0, 0, 0, 5'000, 10'000, 20'000, 30'000, 40'000, 40'000, 43'000};
    const int count = 3 + int(m_random.bounded(4));
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<Client>();
        // Uids of 28 characters in a seeded order, so the first found differs between seeds.
        c->uid = QStringLiteral("u%1%2").arg(m_random.bounded(1000), 3, 10, QLatin1Char('0')).arg(i).leftJustified(28, QLatin1Char('x'));
        c->selections = randomSelections(m_random);
        c->startMs = starts[m_random.bounded(int(std::size(starts)))];
        // Adding the index keeps the client seeds apart, since there are at most six clients: seed
        // 1 gives 131 to 136 and seed 2 begins at 262. The store below gets its own seed in the
        // same way.
        c->random.seed(m_seed * 131 + quint32(i));
        c->store = std::make_shared<testing_support::JitterStore>(m_project.openStore(), m_seed * 7919 + quint32(i),
                                                                  &m_inFlight);
        c->context = std::make_unique<QObject>();
        if (m_random.bounded(3) == 0)
            c->initialTotal = qint64(m_random.bounded(50));
        m_clients.push_back(std::move(c));
    }
    for (auto& c : m_clients)
        m_byUid.insert(c->uid, c.get());

    // Departures: some leave the waiting screen at the moment of another's pass
    // (a claim may cross the departure), some leave in the middle of a round.
    for (auto& c : m_clients) {
        const int roll = int(m_random.bounded(10));
        if (roll == 0) {
            // The draw may pick the client itself, which then leaves at the time of one of its own
            // passes.
            const Client& other = *m_clients[m_random.bounded(int(m_clients.size()))];
            // One of the other's first four pass times. If it starts at 5 s and the draw gives 2,
            // the departure is at 5 + 30 = 35 s. That may lie before this client's own start, in
            // which case startClient() plans no departure.
            c->leaveWaitingAtMs = other.startMs + 10'000 * (1 + m_random.bounded(4));
        } else if (roll == 1) {
            c->leaveRoundAtQuestion = int(m_random.bounded(3));
        }
    }

    // Earlier duels still stored: one between two of the players, one with the robot.
    for (auto& c : m_clients) {
        ValueMap user;
        user.insert(QStringLiteral("username"), QString(QStringLiteral("player ") + c->uid.left(5)));
        user.insert(QStringLiteral("online"), false);
        // The players begin with an old pairing still stored, so the run also covers searches that
        // start over a leftover `matchedWith`.
        user.insert(QStringLiteral("matchedWith"), QStringLiteral("ROBOT"));
        if (c->initialTotal)
            user.insert(QStringLiteral("totalscore"), *c->initialTotal);
        cloud::blockingWait(m_direct->doc(QStringLiteral("users/") + c->uid).set(user));
    }
    // At least three clients were created, so the first two exist.
    const Client& a = *m_clients[0];
    const Client& b = *m_clients[1];
    cloud::blockingWait(m_direct->doc(QStringLiteral("challenges/") + challengeId(a.uid, b.uid))
                            .set(earlierDuel(a.uid, b.uid, a.selections)));
    cloud::blockingWait(m_direct->doc(QStringLiteral("challenges/") + robotChallengeId(a.uid))
                            .set(earlierDuel(a.uid, QStringLiteral("ROBOT"), a.selections)));
    // Has to follow the loop above: its set() writes the whole user document and would put `ROBOT`
    // back. The update changes this one field, so the first player now starts with the second as
    // its old opponent.
    ValueMap previous;
    previous.insert(QStringLiteral("matchedWith"), b.uid);
    cloud::blockingWait(m_direct->doc(QStringLiteral("users/") + a.uid).update(previous));
}

// Taken by value, `alive` and `onPaired` live in the coroutine's own frame and remain valid across
// the wait. The Client is a plain pointer and must outlive the coroutine.
QCoro::Task<> saveThenSearch(QPointer<QObject> alive, Client* c, Simulation* sim,
                             std::function<void(Client&, const QString&)> onPaired)
{
    const DuelStore store(c->store);
    co_await store.saveSelections(c->uid, c->selections);
    // The context may have been reset while the save was waiting; creating the search then would
    // give it a null parent and connect to a null object.
    if (!alive)
        co_return;
    c->search = new MatchSearch(c->store, c->uid, c->context.get());
    QObject::connect(c->search, &MatchSearch::paired, c->context.get(),
                     [c, onPaired](const QString& opponent) { onPaired(*c, opponent); });
    c->state = State::Searching;
    c->search->start();
}

void Simulation::startClient(Client& c)
{
    Client* cp = &c;
    velnor::spawn(saveThenSearch(QPointer<QObject>(c.context.get()), cp, this,
                                 [this](Client& client, const QString& opponent) { onPaired(client, opponent); }));
    // A value of -1 fails this test because starts are never negative. The timer takes a delay
    // from now, not a fake time: leaving at 35 s after a start at 5 s waits 30 s.
    if (c.leaveWaitingAtMs >= c.startMs)
        toolkit::Timer::singleShot(int(c.leaveWaitingAtMs - c.startMs), c.context.get(), [cp] {
            // A pairing that came first wins: the state is then no longer Searching, `search` is
            // null, and the client goes on to play.
            if (cp->state == State::Searching) {
                cp->search->leave();
                cp->search->deleteLater();
                cp->search = nullptr;
                cp->state = State::LeftWaiting;
            }
        });
}

void Simulation::onPaired(Client& c, const QString& opponent)
{
    c.opponent = opponent;
    c.state = State::Playing;
    // This runs inside the search's own signal, so the object must survive until the call returns;
    // deleteLater() leaves the deletion to settle().
    c.search->deleteLater();
    c.search = nullptr;
    c.round = new QuestionRound(c.store, c.uid, opponent, QStringLiteral("questions"), c.context.get());
    // The round draws from the client's seeded generator, so its choices depend on the seed too.
    c.round->setRandom(&c.random);
    // Kept here because the round is deleted before check() needs the identifier.
    c.challengeId = c.round->challengeDocId();
    c.waitingSinceMs = nowMs();
    Client* cp = &c;
    QObject::connect(c.round, &QuestionRound::changed, c.context.get(), [this, cp] { onRoundChanged(*cp); });
    QObject::connect(c.round, &QuestionRound::finished, c.context.get(),
                     [this, cp](const QString& id) { onRoundFinished(*cp, id); });
    QObject::connect(c.round, &QuestionRound::partnerGone, c.context.get(), [this, cp] {
        cp->state = State::GoneInRound;
        cp->goneAfterMs = nowMs() - cp->waitingSinceMs;
    });
    c.round->start();
}

void Simulation::onRoundChanged(Client& c)
{
    QuestionRound* round = c.round;
    if (!round || round->phase() != QuestionRound::Phase::Playing || round->isAnswered())
        return;
    const int index = round->currentIndex();
    // `changed` can come more than once for a question. Without this test each signal would plan
    // another answer and draw again from the generator.
    if (index == c.scheduledQuestion)
        return;
    c.scheduledQuestion = index;
    // Recorded at the first question, since a player who leaves in mid-round never reaches
    // onRoundFinished().
    if (index == 0)
        c.played = round->questions();
    Client* cp = &c;
    if (index == c.leaveRoundAtQuestion) { // the player closes the question screen
        // The round is the timer's context, so the timer lapses if the round is destroyed first.
        // `wroteQuestions` has to be copied before the round is let go.
        toolkit::Timer::singleShot(1'000, round, [cp] {
            cp->wroteQuestions = cp->round->wroteQuestions();
            cp->round->deleteLater();
            cp->round = nullptr;
            cp->state = State::LeftRound;
        });
        return;
    }
    if (c.random.bounded(8) == 0)
        return; // no answer: the question times out
    // Between 500 and 8,499 ms after the question appears.
    const int delay = 500 + int(c.random.bounded(8'000));
    const bool right = c.random.bounded(2) == 0;
    toolkit::Timer::singleShot(delay, round, [round, right] {
        const QString correct = round->questions().at(round->currentIndex()).value(QStringLiteral("correctAnswer")).toString();
        round->submitAnswer(right ? correct : QStringLiteral("wrong"));
    });
}

void Simulation::onRoundFinished(Client& c, const QString& id)
{
    // Both values are read while the round still exists. For an empty round this is where `played`
    // is set, to an empty list.
    c.played = c.round->questions();
    c.wroteQuestions = c.round->wroteQuestions();
    c.round->deleteLater();
    c.round = nullptr;
    c.state = State::Result;
    c.waitingSinceMs = nowMs();
    c.result = new ResultWatch(c.store, id, c.context.get());
    Client* cp = &c;
    QObject::connect(c.result, &ResultWatch::changed, c.context.get(), [this, cp] {
        // Later changes must not alter an outcome already recorded, or `goneAfterMs` would be
        // measured again.
        if (cp->state != State::Result)
            return;
        if (cp->result->isComplete())
            cp->state = State::Done;
        else if (cp->result->gaveUp()) {
            cp->state = State::GoneInResult;
            cp->goneAfterMs = nowMs() - cp->waitingSinceMs;
        }
    });
}

void Simulation::settle()
{
    // Asks for three quiet passes in a row, because one pass may deliver an event that starts new
    // store work. Two quiet passes followed by a busy one set the count back to 0. A retry pause
    // on the fake clock is not counted as work in flight, so it does not hold this loop up.
    for (int quiet = 0; quiet < 3;) {
        // No event loop is running under the test, and processEvents() alone would leave objects
        // given to deleteLater() waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = m_inFlight == 0 ? quiet + 1 : 0;
    }
}

void Simulation::run(Figures& figures)
{
    // Comes before the fake clock is installed, so the documents are prepared on the system clock.
    setUp();
    toolkit::ScopedClock scoped(&m_clock);
    m_start = m_clock.now();
    for (auto& c : m_clients) {
        Client* cp = c.get();
        toolkit::Timer::singleShot(int(c->startMs), c->context.get(), [this, cp] { startClient(*cp); });
    }
    const qint64 limitMs = 20 * 60'000;
    settle();
    // Each move stops at the next due timer and lets its consequences finish there. The limit of
    // 20 fake minutes ends a run whose timers never stop; check() then reports the clients that
    // are not done.
    while (nowMs() < limitMs && m_clock.advanceToNextTimer())
        settle();
    check(figures);
    // Takes the clients' timers off the clock. The last loop below has no time limit and would not
    // end while a repeating timer remained. Retry pauses hang on the application object instead,
    // so they survive this and are run out there.
    for (auto& c : m_clients)
        c->context.reset();
    settle();
    // A transaction left pausing before another attempt ends before its clock goes.
    while (m_clock.advanceToNextTimer())
        settle();
}

void Simulation::check(Figures& f)
{
    const QString where = QStringLiteral("seed %1: ").arg(m_seed);
    QHash<QString, int> claimedBy;
    for (auto& c : m_clients) {
        ++f.clients;
        const ValueMap user = read(QStringLiteral("users/") + c->uid);
        switch (c->state) {
        case State::LeftWaiting: {
            ++f.leftWaiting;
            // Left before any pairing, or a claim came first and stands.
            const Value matched = user.value(QStringLiteral("matchedWith"));
            // With a pairing stored, the claim came first, and `online` is left unchecked.
            if (matched.isNull()) {
                EXPECT_EQ(user.value(QStringLiteral("online")), Value(false)) << qPrintable(where + c->uid);
            }
            continue;
        }
        case State::LeftRound: ++f.leftRound; break;
        // Counts clients that finish: two players who both complete their duel add 2.
        case State::Done: c->opponent == QLatin1String(kRobot) ? ++f.robotDuels : ++f.personDuels; break;
        case State::GoneInRound:
        case State::GoneInResult: {
            ++f.partnerGone;
            // Null for the robot or an unknown uid, so giving up on either counts as stranded.
            const Client* partner = m_byUid.value(c->opponent);
            const bool partnerLeft =
                partner && (partner->state == State::LeftWaiting || partner->state == State::LeftRound);
            if (!partnerLeft)
                ++f.stranded;
            EXPECT_TRUE(partnerLeft) << qPrintable(where + c->uid + QStringLiteral(" gave up on ") + c->opponent);
            // GoneInRound is measured from the pairing and GoneInResult from the end of the round,
            // each against its own limit with one second to spare.
            const qint64 limit = c->state == State::GoneInRound ? kQuestionsWaitMs : kResultWaitMs;
            EXPECT_LE(c->goneAfterMs, limit + 1'000) << qPrintable(where + c->uid);
            break;
        }
        default:
            ++f.stranded;
            ADD_FAILURE() << qPrintable(where + c->uid) << " ended in state " << int(c->state) << " with "
                          << qPrintable(c->opponent);
            continue;
        }
        // Paired once, both sides agree, and the store says the same.
        EXPECT_EQ(user.value(QStringLiteral("matchedWith")), Value(c->opponent)) << qPrintable(where + c->uid);
        if (c->opponent != QLatin1String(kRobot)) {
            // If two clients both name a third as opponent, the second one brings the count to 2.
            if (++claimedBy[c->opponent] > 1)
                ++f.doublePaired;
            const Client* partner = m_byUid.value(c->opponent);
            // A partner who left while waiting is excused, as it may have been claimed while
            // leaving and has no opponent recorded.
            if (!partner || (partner->state != State::LeftWaiting && partner->opponent != c->uid)) {
                ++f.doublePaired;
                ADD_FAILURE() << qPrintable(where + c->uid) << " paired with " << qPrintable(c->opponent)
                              << " who played " << (partner ? qPrintable(partner->opponent) : "nobody");
            }
        }
        const ValueMap challenge = read(QStringLiteral("challenges/") + c->challengeId);
        const QStringList users = {challenge.value(QStringLiteral("user1")).toString(),
                                   challenge.value(QStringLiteral("user2")).toString()};
        EXPECT_TRUE(users.contains(c->uid) && users.contains(c->opponent)) << qPrintable(where + c->challengeId);
        for (const ValueMap& q : c->played)
            if (q.contains(QStringLiteral("earlier")))
                ++f.earlierDuelPlayed;
        QList<ValueMap> stored;
        for (const Value& q : challenge.value(QStringLiteral("questions")).toList())
            stored.append(q.toMap());
        // Both states come after the round's end, so `played` is the full list and must equal the
        // stored one.
        if (c->state == State::Done || c->state == State::GoneInResult) {
            if (c->played != stored)
                ++f.unequalRounds;
            if (stored.isEmpty())
                ++f.emptyRounds;
            // The round's points reached the running total once.
            const qint64 points = challenge.value(c->uid + QStringLiteral("Score")).toInt(0);
            // With 12 points before and 3 in this round the total must be 15; adding them twice
            // would give 18. The default of -1 makes a missing total count as wrong.
            if (user.value(QStringLiteral("totalscore")).toInt(-1) != c->initialTotal.value_or(0) + points)
                ++f.totalsWrong;
        }
        const Client* partner = m_byUid.value(c->opponent);
        // Comparing the uids lets just one of the two partners through, so a pair is examined
        // once.
        if (partner && partner->opponent == c->uid && c->uid < partner->uid) {
            if (int(c->wroteQuestions) + int(partner->wroteQuestions) > 1)
                ++f.questionsRewritten;
            // An empty list on one side is passed over: a player who gave up before the first
            // question has nothing recorded.
            if (!c->played.isEmpty() && !partner->played.isEmpty() && c->played != partner->played)
                ++f.unequalRounds;
        }
    }
    const ValueMap ghost = read(QStringLiteral("users/") + kGhost);
    if (ghost.value(QStringLiteral("online")) != Value(true) || !ghost.value(QStringLiteral("matchedWith")).isNull())
        ++f.ghostsClaimed;
}

// Every store operation costs several times as much under the sanitizers:
// there the same checks run over fewer seeds.
#ifdef VELNOR_SANITIZE
constexpr int kSeeds = 50;
#else
constexpr int kSeeds = 200;
#endif

TEST(MatchingSimulation, EveryPlayerEndsInOneDuelOverManySeeds)
{
    Figures f;
    int seeds = 0;
    for (int seed = 1; seed <= kSeeds; ++seed, ++seeds) {
        Simulation sim{quint32(seed)};
        sim.run(f);
        // Expectations that fail inside check() stop the loop at that seed. Faults that are merely
        // counted, such as a wrong total, do not; they show in the sums below.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "first failing seed: " << seed;
            // `break` skips the loop's own increment, so the failing seed is counted here.
            ++seeds;
            break;
        }
    }
    std::printf("duel simulation: %d seeds, %d clients; %d duels between players, %d with the robot, "
                "%d left while waiting, %d left in a round, %d partner-gone lines, %d empty rounds; "
                "stranded %d, double-paired %d, questions rewritten %d, earlier duels played %d, "
                "ghosts claimed %d, wrong totals %d, unequal rounds %d\n",
                seeds, f.clients, f.personDuels, f.robotDuels, f.leftWaiting, f.leftRound, f.partnerGone,
                f.emptyRounds, f.stranded, f.doublePaired, f.questionsRewritten, f.earlierDuelPlayed,
                f.ghostsClaimed, f.totalsWrong, f.unequalRounds);
    EXPECT_EQ(f.stranded, 0);
    EXPECT_EQ(f.doublePaired, 0);
    EXPECT_EQ(f.questionsRewritten, 0);
    EXPECT_EQ(f.earlierDuelPlayed, 0);
    EXPECT_EQ(f.ghostsClaimed, 0);
    EXPECT_EQ(f.totalsWrong, 0);
    EXPECT_EQ(f.unequalRounds, 0);
    // Without these, a simulation in which nobody was ever paired could pass the zero checks
    // above.
    EXPECT_GT(f.personDuels, 0);
    EXPECT_GT(f.robotDuels, 0);
    EXPECT_GT(f.partnerGone, 0);
    EXPECT_GT(f.emptyRounds, 0);
}

} // namespace
