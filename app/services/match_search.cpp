/*
 * Takes one search from its announcement to a pairing. A pairing can come from begin(), from the
 * listener on the player's own document or from a timed pass; all of them end in follow(), where
 * clearing m_searching lets just the first through. The coroutines are static and hold a QPointer,
 * because the object may be destroyed while they wait: they copy what they need first and test the
 * pointer again before they touch a member. leave() is final, since m_started stays set and
 * start() then does nothing.
 */
#include "services/match_search.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "toolkit/clock.h"
#include "toolkit/timer.h"

namespace duel {

MatchSearch::MatchSearch(QString uid, QObject* parent) : MatchSearch(cloud::firestore(), std::move(uid), parent) {}

MatchSearch::MatchSearch(std::shared_ptr<cloud::Firestore> store, QString uid, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_uid(std::move(uid)), m_timer(new toolkit::Timer(this))
{
    // Single shot, so that passes cannot pile up: the next one is armed when the last has ended.
    m_timer->setSingleShot(true);
    connect(m_timer, &toolkit::Timer::timeout, this,
            [this] { velnor::spawn(runPass(QPointer<MatchSearch>(this)), QStringLiteral("Matching pass")); });
}

MatchSearch::~MatchSearch()
{
    // Does nothing if leave() was called before. Otherwise the task it may spawn works on copies
    // and can outlive this object.
    leave();
}

void MatchSearch::start()
{
    if (m_started)
        return;
    m_started = true;
    m_searching = true;
    // The base for elapsed time in runPass(). It is compared with this same clock alone, so a
    // wrong local clock does no harm as long as it runs evenly.
    m_clientStart = toolkit::now();
    // Armed without waiting for the announcement; a pass that fires too early just arms the timer
    // again.
    armPass();
    velnor::spawn(begin(QPointer<MatchSearch>(this)), QStringLiteral("Search start"));
}

void MatchSearch::leave()
{
    if (!m_started || m_left)
        return;
    m_left = true;
    // Remembered before it is cleared: after a pairing it is false, and the search is then not
    // taken back.
    const bool wasSearching = m_searching;
    m_searching = false;
    m_timer->stop();
    m_subscription.remove();
    // Left before the search was stored: begin() takes it back once it is.
    if (wasSearching && m_announced) // runs on without this object
        velnor::spawn(leaveSearch(m_store, m_uid, m_searchStart), QStringLiteral("Leaving the search"));
}

QCoro::Task<> MatchSearch::leaveSearch(DuelStore store, QString uid, std::optional<cloud::Timestamp> searchStart)
{
    try {
        auto step = [store, uid, searchStart] { return store.leave(uid, searchStart); };
        // retriedOnce() logs the first failure and the handler below the second, which ends here
        // because nobody waits for this task.
        co_await retriedOnce(QStringLiteral("Leaving the search failed"), step);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Leaving the search failed: ") + velnor::currentExceptionText());
    }
}

QCoro::Task<> MatchSearch::begin(QPointer<MatchSearch> self)
{
    const DuelStore store = self->m_store;
    const QString uid = self->m_uid;
    // Stays empty when a new search was announced; otherwise it is the opponent to follow at once,
    // without a listener.
    QString kept;
    std::optional<cloud::Timestamp> searchStart;
    try {
        kept = co_await store.announceSearch(uid);
        if (kept.isEmpty()) {
            // The stored start names this search: a leave ends it and no later one.
            const cloud::DocumentSnapshot own = co_await store.readUser(uid);
            const cloud::Value* start = own.field(QStringLiteral("searchStartTime"));
            if (start && start->isTimestamp())
                searchStart = start->asTimestamp();
        }
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Announcing the search failed: ") + velnor::currentExceptionText());
    }
    if (!self || !self->m_searching) {
        // Left while the search was being announced: take it back, so that
        // no "online" player without a client stays behind.
        if (kept.isEmpty())
            co_await leaveSearch(store, uid, searchStart);
        co_return;
    }
    self->m_announced = true;
    self->m_searchStart = searchStart;
    if (!kept.isEmpty()) {
        self->follow(kept);
        co_return;
    }
    // Watched only once the search is stored, so that no earlier pairing shows.
    QPointer<MatchSearch> guard = self;
    self->m_subscription = store.user(uid).snapshots(
        self, [guard](const cloud::DocumentSnapshot& snap) {
            if (guard)
                guard->onOwnDocument(snap);
        },
        [](const cloud::Error& e) { velnor::logLine(QStringLiteral("Own document listener: ") + e.what()); });
}

void MatchSearch::onOwnDocument(const cloud::DocumentSnapshot& snap)
{
    if (!snap.exists())
        return;
    // The listener also reports changes that have nothing to do with a pairing; those give an
    // empty opponent and are passed over.
    const QString opponent = opponentFrom(snap.field(QStringLiteral("matchedWith")), m_uid);
    if (!opponent.isEmpty())
        follow(opponent);
}

void MatchSearch::follow(const QString& opponent)
{
    // The listener and a running pass can both learn of the same pairing; the second to arrive
    // stops here, so paired() is not emitted twice.
    if (!m_searching)
        return;
    m_searching = false;
    m_opponent = opponent;
    m_timer->stop();
    m_subscription.remove();
    // Emitted last, when the state is complete: a slot that asks finds isSearching() false and the
    // opponent set.
    Q_EMIT paired(opponent);
}

void MatchSearch::armPass()
{
    // A pairing or leave() clears m_searching, which ends the chain of passes here.
    if (m_searching)
        m_timer->start(kPassIntervalMs);
}

QCoro::Task<> MatchSearch::runPass(QPointer<MatchSearch> self)
{
    if (!self || !self->m_searching || self->m_passRunning)
        co_return;
    if (!self->m_announced) {
        self->armPass();
        co_return;
    }
    self->m_passRunning = true;
    ++self->m_passes;
    const DuelStore store = self->m_store;
    const QString uid = self->m_uid;
    const QDateTime clientStart = self->m_clientStart;
    // Re-armed when the pass has ended, whichever way.
    struct Rearm {
        QPointer<MatchSearch> self;
        ~Rearm()
        {
            // The destructor runs on each co_return below and after an exception. The interval
            // counts from the end of a pass: one that takes 3 s is followed by the next 13 s after
            // it began.
            if (self) {
                self->m_passRunning = false;
                self->armPass();
            }
        }
    } rearm{self};

    try {
        const cloud::DocumentSnapshot own = co_await store.readUser(uid);
        if (!self || !self->m_searching)
            co_return;
        // The pairing may be in the document before the listener has delivered it; claiming
        // somebody else then would be wrong.
        const QString already = opponentFrom(own.field(QStringLiteral("matchedWith")), uid);
        if (!already.isEmpty()) {
            self->follow(already);
            co_return;
        }
        const Selections mine = selectionsFrom(own.data().value(QStringLiteral("selections")));
        const cloud::Value* startValue = own.field(QStringLiteral("searchStartTime"));
        const qint64 elapsedMs = clientStart.msecsTo(toolkit::now());
        // The server's time now, as far as this client can tell: its own
        // search start in server time plus the time gone by on its own clock.
        const bool knowsServerTime = startValue && startValue->isTimestamp();
        // For example, a stored start of 5,000,000 ms and 30,000 ms gone by here give 5,030,000
        // ms.
        const cloud::Timestamp serverNow =
            knowsServerTime ? cloud::Timestamp::fromMillis(startValue->asTimestamp().toMillis() + elapsedMs)
                            : cloud::Timestamp{};

        // Without a server time or selections of its own the player claims nobody in this pass,
        // but the robot step below still applies.
        if (knowsServerTime && !mine.isEmpty()) {
            const QList<cloud::DocumentSnapshot> waiting = co_await store.onlineUsers();
            if (!self || !self->m_searching)
                co_return;
            for (const cloud::DocumentSnapshot& other : waiting) {
                // This player is waiting as well and may be in the list.
                if (other.id() == uid)
                    continue;
                const Selections theirs = selectionsFrom(other.data().value(QStringLiteral("selections")));
                if (!hasCommonSelection(mine, theirs))
                    continue;
                // Claims are awaited one after another and a success ends the pass, so a pass
                // cannot win two opponents.
                const bool claimed = co_await store.claim(uid, other.id(), serverNow);
                if (!self)
                    co_return;
                // Tested before m_searching: the listener may have reported this very claim
                // already, and follow() then ignores it.
                if (claimed) {
                    self->follow(other.id());
                    co_return;
                }
                if (!self->m_searching)
                    co_return; // claimed by somebody else meanwhile: followed
            }
        }

        // Whole seconds: 44,999 ms give 44 and are too early, 45,000 ms give 45. With quick passes
        // at about 10, 20, 30 and 40 s, the one near 50 s is the first to get here.
        if (elapsedMs / 1000 >= kRobotAfterSeconds) {
            const bool claimed = co_await store.claimRobot(uid);
            if (!self)
                co_return;
            if (claimed) {
                self->follow(QString::fromLatin1(kRobot));
                co_return;
            }
            if (!self->m_searching)
                co_return;
            // Refused: somebody claimed this player first; follow that pairing.
            const cloud::DocumentSnapshot again = co_await store.readUser(uid);
            if (!self || !self->m_searching)
                co_return;
            const QString opponent = opponentFrom(again.field(QStringLiteral("matchedWith")), uid);
            if (!opponent.isEmpty())
                self->follow(opponent);
        }
    } catch (const std::exception&) {
        // A failure ends this pass, not the search: `rearm` has already set the timer for another
        // try.
        velnor::logLine(QStringLiteral("Matching pass failed: ") + velnor::currentExceptionText());
    }
}

} // namespace duel
