/*
 * Carries a duel through its stored states: searching, paired, started, scored and ended. Players
 * live in the users collection and rounds in the challenges collection, and the public methods
 * build the document references, then mostly run one of the transaction bodies above them. Each
 * body reads first, checks that its step still applies and only then writes, so two clients acting
 * at once cannot both take the same step. A search must be stored before a claim can succeed, and
 * the claim creates the challenge on which questions, points and end markers are later written.
 */
#include "services/duel_store.h"

#include "cloud/app.h"

#include <algorithm>

namespace duel {
namespace {

const QString kUsers = QStringLiteral("users");
const QString kChallenges = QStringLiteral("challenges");

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

// Only a stored boolean true counts as online. A matchedWith that is missing and one that is null
// both mean unpaired, so a document that never had the field can still be claimed.
bool isSearching(const cloud::DocumentSnapshot& user)
{
    if (!user.exists())
        return false;
    const cloud::Value* online = user.field(key("online"));
    const cloud::Value* matched = user.field(key("matchedWith"));
    return online && online->isBool() && online->asBool() && (!matched || matched->isNull());
}

// The limit itself is excluded: a search 59,999 ms old passes, one of 60,000 ms does not. A start
// later than serverNow gives a negative age and passes; a missing or non-timestamp start fails.
bool searchIsRecent(const cloud::DocumentSnapshot& user, cloud::Timestamp serverNow)
{
    const cloud::Value* start = user.field(key("searchStartTime"));
    if (!start || !start->isTimestamp())
        return false;
    const qint64 age = serverNow.toMillis() - start->asTimestamp().toMillis();
    return age < kRecentSearchMs;
}

Selections selectionsOf(const cloud::DocumentSnapshot& user)
{
    const cloud::Value* v = user.field(key("selections"));
    return v ? selectionsFrom(*v) : Selections{};
}

// The claimer becomes user1. No `start` is written, which is what lets storeQuestionsBody fill the
// empty list later. Points are counted under keys named after the uid, which are absent here and
// read as 0.
cloud::ValueMap newChallenge(const QString& user1, const QString& user2, const Selections& s1, const Selections& s2)
{
    cloud::ValueMap c;
    c.insert(key("user1"), user1);
    c.insert(key("user2"), user2);
    c.insert(key("user1Score"), 0);
    c.insert(key("user2Score"), 0);
    c.insert(key("user1Selections"), toValue(s1));
    c.insert(key("user2Selections"), toValue(s2));
    c.insert(key("questions"), cloud::ValueList{});
    c.insert(key("pairedAt"), cloud::FieldValue::serverTimestamp());
    return c;
}

cloud::ValueMap pairedFields(const QString& opponent)
{
    cloud::ValueMap m;
    m.insert(key("matchedWith"), opponent);
    m.insert(key("online"), false);
    return m;
}

// matchedWith is written as an explicit null because these fields are merged into the user
// document: leaving the key out would keep an earlier opponent, and isSearching would then refuse
// the player.
cloud::ValueMap searchFields()
{
    cloud::ValueMap m;
    m.insert(key("online"), true);
    m.insert(key("matchedWith"), nullptr);
    m.insert(key("searchStartTime"), cloud::FieldValue::serverTimestamp());
    return m;
}

// ---- transaction bodies (free functions: parameters by value) --------------

QCoro::Task<QString> announceBody(cloud::Transaction t, cloud::DocumentReference me)
{
    const cloud::DocumentSnapshot snap = co_await t.get(me);
    const QString kept = opponentFrom(snap.field(key("matchedWith")), me.id());
    if (!kept.isEmpty())
        co_return kept; // claimed since the subject choice: keep that pairing
    // Merging keeps the player's other fields, such as selections and totalscore; a plain set
    // would replace the whole document.
    t.set(me, searchFields(), cloud::SetOptions{true});
    co_return QString();
}

// Both users documents are read inside the transaction, so a change to either before the commit
// makes it run again on fresh data. If two players claim the same third one, the later run finds
// online false and matchedWith set, and returns false without writing.
QCoro::Task<bool> claimBody(cloud::Transaction t, cloud::DocumentReference me, cloud::DocumentReference other,
                            cloud::DocumentReference challenge, cloud::Timestamp serverNow)
{
    const cloud::DocumentSnapshot mine = co_await t.get(me);
    const cloud::DocumentSnapshot theirs = co_await t.get(other);
    // The claimer is checked as strictly as the opponent, because someone else may have claimed
    // them since they picked this opponent.
    if (!isSearching(mine) || !isSearching(theirs) || !searchIsRecent(mine, serverNow) ||
        !searchIsRecent(theirs, serverNow))
        co_return false;
    const Selections s1 = selectionsOf(mine);
    const Selections s2 = selectionsOf(theirs);
    if (!hasCommonSelection(s1, s2))
        co_return false;
    // Set without merge replaces any document already stored under this id, so scores, answered
    // lists, end markers and `start` from an earlier round do not leak into the new one.
    t.set(challenge, newChallenge(me.id(), other.id(), s1, s2));
    t.update(me, pairedFields(other.id()));
    t.update(other, pairedFields(me.id()));
    co_return true;
}

// Unlike claimBody, this does not test the age of the search: being online and unpaired is enough.
// The player's own selections are stored for both sides, so the robot brings no restriction of its
// own to the choice of questions.
QCoro::Task<bool> claimRobotBody(cloud::Transaction t, cloud::DocumentReference me, cloud::DocumentReference challenge)
{
    const cloud::DocumentSnapshot mine = co_await t.get(me);
    if (!isSearching(mine))
        co_return false;
    const Selections s = selectionsOf(mine);
    t.set(challenge, newChallenge(me.id(), QString::fromLatin1(kRobot), s, s));
    t.update(me, pairedFields(QString::fromLatin1(kRobot)));
    co_return true;
}

QCoro::Task<QString> leaveBody(cloud::Transaction t, cloud::DocumentReference me,
                               std::optional<cloud::Timestamp> searchStart)
{
    const cloud::DocumentSnapshot mine = co_await t.get(me);
    // An update needs an existing document, so a player without one has nothing to end.
    if (!mine.exists())
        co_return QString();
    const cloud::Value* matched = mine.field(key("matchedWith"));
    if (matched && !matched->isNull())
        co_return opponentFrom(matched, me.id()); // paired meanwhile: the pairing stands
    const cloud::Value* start = mine.field(key("searchStartTime"));
    // Example: a leave sent for the search begun at 10:00:00 arrives after a new one was announced
    // at 10:00:05. The stored start differs, so the new search stays online. The comparison is
    // skipped when either time is missing.
    if (searchStart && start && start->isTimestamp() && start->asTimestamp() != *searchStart)
        co_return QString(); // a newer search: not this leave's
    cloud::ValueMap off;
    off.insert(key("online"), false);
    t.update(me, off);
    co_return QString();
}

// Both players may get here with different shuffles. The first commit wins, and the other call
// finds `start` true and returns the stored list with wrote false, so both play the same questions
// in the same order. A missing challenge gives an empty list.
QCoro::Task<ChosenQuestions> storeQuestionsBody(cloud::Transaction t, cloud::DocumentReference challenge,
                                                QList<cloud::ValueMap> chosen)
{
    const cloud::DocumentSnapshot snap = co_await t.get(challenge);
    ChosenQuestions out;
    const cloud::Value* start = snap.field(key("start"));
    if (!snap.exists() || (start && start->toBool())) {
        for (const cloud::Value& q : snap.data().value(key("questions")).toList())
            out.questions.append(q.toMap());
        co_return out;
    }
    cloud::ValueList list;
    for (const cloud::ValueMap& q : chosen)
        list.append(cloud::Value(q));
    // The list and `start` go in one update, so no reader can see a started challenge whose
    // questions are still to come.
    cloud::ValueMap update;
    update.insert(key("questions"), cloud::Value(std::move(list)));
    update.insert(key("start"), true);
    t.update(challenge, update);
    out.questions = std::move(chosen);
    out.wrote = true;
    co_return out;
}

QCoro::Task<bool> pointsBody(cloud::Transaction t, cloud::DocumentReference challenge, QString uid, int question)
{
    const cloud::DocumentSnapshot c = co_await t.get(challenge);
    const QString answeredKey = uid + QStringLiteral("Answered");
    const cloud::Value index(qint64{question});
    // Example: the first call for question 3 adds 2 points and records 3; a repeat finds 3 in the
    // list and adds nothing. The record and the points must stay in the same update, or a retry
    // between them could count twice or not at all.
    if (c.data().value(answeredKey).toList().contains(index))
        co_return false; // counted already
    cloud::ValueMap update;
    update.insert(uid + QStringLiteral("Score"), cloud::FieldValue::increment(2));
    update.insert(answeredKey, cloud::FieldValue::arrayUnion({index}));
    t.update(challenge, update);
    co_return true;
}

QCoro::Task<RoundEnd> endBody(cloud::Transaction t, cloud::DocumentReference user, cloud::DocumentReference challenge)
{
    const QString uid = user.id();
    // Both documents are read before the first write, as Firestore transactions require.
    const cloud::DocumentSnapshot c = co_await t.get(challenge);
    const cloud::DocumentSnapshot u = co_await t.get(user);
    RoundEnd out;
    out.points = c.data().value(uid + QStringLiteral("Score")).toInt(0);
    const QString endKey = QStringLiteral("end") + uid;
    // The end marker guards the total. With 12 points and a totalscore of 40, the first call
    // stores 52 and sets counted; a repeat still returns 12 points but leaves the total at 52.
    if (c.data().value(endKey).toBool(false))
        co_return out; // this round's end is stored, with its points
    cloud::ValueMap marker;
    marker.insert(endKey, true);
    t.update(challenge, marker);
    cloud::ValueMap total;
    if (!u.exists()) {
        total.insert(key("totalscore"), out.points);
        t.set(user, total);
    } else {
        total.insert(key("totalscore"), u.data().value(key("totalscore")).toInt(0) + out.points);
        t.update(user, total);
    }
    out.counted = true;
    co_return out;
}

} // namespace

DuelStore::DuelStore(std::shared_ptr<cloud::Firestore> store) : m_store(std::move(store)) {}

DuelStore::DuelStore() : DuelStore(cloud::firestore()) {}

cloud::DocumentReference DuelStore::user(const QString& uid) const
{
    return m_store->collection(kUsers).doc(uid);
}

cloud::DocumentReference DuelStore::challenge(const QString& id) const
{
    return m_store->collection(kChallenges).doc(id);
}

// This write is unconditional: it clears any stored pairing, unlike announceSearch, which keeps
// one. Call it before announceSearch, not after, or a claim made in between is lost from the
// player's document.
QCoro::Task<> DuelStore::saveSelections(QString uid, Selections selections) const
{
    cloud::ValueMap data = searchFields();
    data.insert(key("selections"), toValue(selections));
    // The order of the stored keys: online, selections, matchedWith, searchStartTime.
    cloud::ValueMap ordered;
    for (const char* k : {"online", "selections", "matchedWith", "searchStartTime"})
        ordered.insert(key(k), data.value(key(k)));
    const cloud::DocumentReference ref = user(uid);
    const cloud::SetOptions merge{true};
    co_await ref.set(std::move(ordered), merge);
}

QCoro::Task<QString> DuelStore::announceSearch(QString uid) const
{
    const cloud::DocumentReference me = user(uid);
    // The lambda is a plain function that hands copies to the coroutine. Were the lambda itself
    // the coroutine, its captures would live in the lambda object and could be gone when the body
    // resumes after a co_await.
    auto body = [me](cloud::Transaction t) { return announceBody(t, me); };
    co_return co_await m_store->runTransaction(body);
}

QCoro::Task<cloud::DocumentSnapshot> DuelStore::readUser(QString uid) const
{
    const cloud::DocumentReference ref = user(uid);
    co_return co_await ref.get();
}

// Filters on `online` alone, so the result can hold the caller and players whose search is long
// stale. Treat it as a list of candidates; claim makes the binding checks.
QCoro::Task<QList<cloud::DocumentSnapshot>> DuelStore::onlineUsers() const
{
    const cloud::Query q = m_store->collection(kUsers).where(key("online"), key("=="), true);
    const cloud::QuerySnapshot snap = co_await q.get();
    co_return snap.docs();
}

QCoro::Task<bool> DuelStore::claim(QString me, QString opponent, cloud::Timestamp serverNow) const
{
    const cloud::Value named(opponent);
    // An id that opponentFrom does not give back unchanged is refused before any transaction
    // starts. The robot is refused as well, since it is paired through claimRobot, which needs no
    // second users document.
    if (opponentFrom(&named, me) != opponent || opponent == QLatin1String(kRobot))
        co_return false;
    const cloud::DocumentReference a = user(me);
    const cloud::DocumentReference b = user(opponent);
    const cloud::DocumentReference c = challenge(challengeId(me, opponent));
    auto body = [a, b, c, serverNow](cloud::Transaction t) { return claimBody(t, a, b, c, serverNow); };
    co_return co_await m_store->runTransaction(body);
}

QCoro::Task<bool> DuelStore::claimRobot(QString me) const
{
    const cloud::DocumentReference a = user(me);
    const cloud::DocumentReference c = challenge(robotChallengeId(me));
    auto body = [a, c](cloud::Transaction t) { return claimRobotBody(t, a, c); };
    co_return co_await m_store->runTransaction(body);
}

QCoro::Task<QString> DuelStore::leave(QString uid, std::optional<cloud::Timestamp> searchStart) const
{
    const cloud::DocumentReference me = user(uid);
    auto body = [me, searchStart](cloud::Transaction t) { return leaveBody(t, me, searchStart); };
    co_return co_await m_store->runTransaction(body);
}

// The bank is queried and shuffled before the transaction, which itself touches only the
// challenge. The work is therefore done even when the round has already started, and the pool is
// then dropped in favour of the stored list.
QCoro::Task<ChosenQuestions> DuelStore::chooseQuestions(QString challengeId, QString bank,
                                                        cloud::ValueMap challengeData, QRandomGenerator* random) const
{
    const Selections common = commonSelections(selectionsFrom(challengeData.value(key("user1Selections"))),
                                               selectionsFrom(challengeData.value(key("user2Selections"))));
    QList<cloud::ValueMap> pool;
    for (const Selection& entry : common) {
        cloud::ValueList chapters;
        for (const QString& c : entry.chapters)
            chapters.append(c);
        const cloud::Query q = m_store->collection(bank)
                                   .where(key("material"), key("=="), entry.material)
                                   .where(key("chapter"), key("in"), cloud::Value(std::move(chapters)));
        const cloud::QuerySnapshot snap = co_await q.get();
        for (const cloud::DocumentSnapshot& d : snap.docs())
            pool.append(d.data());
    }
    // Passing a seeded generator makes the shuffle repeatable for the same pool; null uses the
    // global one.
    QRandomGenerator* rng = random ? random : QRandomGenerator::global();
    // bounded() excludes its upper limit, hence i + 1: with 12 questions the first step draws from
    // 0 to 11, so an element may stay in place. An empty pool starts at -1 and skips the loop,
    // because qsizetype is signed.
    for (qsizetype i = pool.size() - 1; i > 0; --i) // Fisher-Yates: every order equally likely
        std::swap(pool[i], pool[qsizetype(rng->bounded(quint32(i + 1)))]);
    // Cut only after the shuffle, so that each question in the pool has the same chance. A pool of
    // 25 is cut to 10, while one of 7 stays at 7.
    if (pool.size() > kRoundQuestions)
        pool.resize(kRoundQuestions);
    const cloud::DocumentReference c = challenge(challengeId);
    // The pool is captured by value and copied again for each run, because storeQuestionsBody
    // moves its list out and a retried transaction needs it whole.
    auto body = [c, pool](cloud::Transaction t) { return storeQuestionsBody(t, c, pool); };
    co_return co_await m_store->runTransaction(body);
}

QCoro::Task<bool> DuelStore::addPoints(QString challengeId, QString uid, int question) const
{
    const cloud::DocumentReference c = challenge(challengeId);
    auto body = [c, uid, question](cloud::Transaction t) { return pointsBody(t, c, uid, question); };
    co_return co_await m_store->runTransaction(body);
}

QCoro::Task<RoundEnd> DuelStore::endRound(QString challengeId, QString uid) const
{
    const cloud::DocumentReference u = user(uid);
    const cloud::DocumentReference c = challenge(challengeId);
    auto body = [u, c](cloud::Transaction t) { return endBody(t, u, c); };
    co_return co_await m_store->runTransaction(body);
}

QCoro::Task<> DuelStore::writeRobotScore(QString challengeId, qint64 score) const
{
    // The score keys and the end marker go in one update, so the robot is never seen as finished
    // without its score. The values are absolute, not increments, so repeating the call with the
    // same score changes nothing.
    cloud::ValueMap m;
    m.insert(key("ROBOTScore"), score);
    m.insert(key("user2Score"), score);
    m.insert(key("endROBOT"), true);
    const cloud::DocumentReference c = challenge(challengeId);
    co_await c.update(std::move(m));
}

} // namespace duel
