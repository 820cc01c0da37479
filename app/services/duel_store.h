#pragma once
// The duel's store steps, on a given store connection: announcing a search,
// the pairing claims (with another player or the robot), leaving, choosing the
// round's questions, scoring and the end of a round. The screens and the
// matching simulation use the same steps.
//
// A claim commits only when both players are still searching, unpaired,
// searched recently and still share a subject and chapter, so a player is
// never paired twice and a stale or crashed client is never claimed.
#include "cloud/firestore/firestore.h"
#include "models/duel_records.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace duel {

// A search older than this (in server time) is no longer claimed.
inline constexpr qint64 kRecentSearchMs = 60'000;
// At most this many questions per round.
inline constexpr int kRoundQuestions = 10;

struct ChosenQuestions {
    QList<cloud::ValueMap> questions;
    bool wrote = false; // this call stored them (else they were stored already)
};

struct RoundEnd {
    qint64 points = 0;
    bool counted = false; // this call added the points to `totalscore`
};

class DuelStore {
public:
    explicit DuelStore(std::shared_ptr<cloud::Firestore> store);
    // On the app's store.
    DuelStore();

    const std::shared_ptr<cloud::Firestore>& store() const { return m_store; }
    cloud::DocumentReference user(const QString& uid) const;
    cloud::DocumentReference challenge(const QString& id) const;

    // The subject choice: `online` true, the selections, `matchedWith` null and
    // a new `searchStartTime`.
    QCoro::Task<> saveSelections(QString uid, Selections selections) const;

    // The waiting screen's start: when the player was claimed since the subject
    // choice, that pairing is kept and its opponent returned; otherwise the
    // search is announced again (`online` true, `matchedWith` null, a new
    // `searchStartTime`) and the result is empty.
    QCoro::Task<QString> announceSearch(QString uid) const;

    QCoro::Task<cloud::DocumentSnapshot> readUser(QString uid) const;
    QCoro::Task<QList<cloud::DocumentSnapshot>> onlineUsers() const;

    // Pairs `me` with `opponent` when both are still searching: one transaction
    // that reads both users documents and writes the challenge and both
    // players' `matchedWith` and `online`. `serverNow` is the claimer's idea
    // of the server's time. False when refused (nothing written).
    QCoro::Task<bool> claim(QString me, QString opponent, cloud::Timestamp serverNow) const;
    // Pairs `me` with the robot while `me` is still searching and unpaired.
    QCoro::Task<bool> claimRobot(QString me) const;
    // Ends a search: `online` false, only while the player is unpaired and
    // only the search that began at `searchStart` (its stored
    // `searchStartTime`), so a late leave never ends a newer search; without
    // `searchStart` the current search ends. Returns the opponent when a
    // pairing came first.
    QCoro::Task<QString> leave(QString uid, std::optional<cloud::Timestamp> searchStart = std::nullopt) const;

    // The round's questions: the stored list when the challenge is started
    // already; otherwise up to ten questions of the common subjects and
    // chapters, shuffled, stored with `start` in a transaction that stores
    // them only while `start` is not true.
    QCoro::Task<ChosenQuestions> chooseQuestions(QString challengeId, QString bank, cloud::ValueMap challengeData,
                                                 QRandomGenerator* random) const;
    // A right answer to question `question` (its index in the round): 2
    // points on the player's score key. One transaction records the question
    // under `<uid>Answered` and adds the points only when it was not recorded
    // yet, so a repeat (after a write whose answer was lost) never counts
    // twice. True when this call added them.
    QCoro::Task<bool> addPoints(QString challengeId, QString uid, int question) const;
    // The player's end marker and `totalscore` in one transaction, so the
    // points are added once whatever is retried.
    QCoro::Task<RoundEnd> endRound(QString challengeId, QString uid) const;
    QCoro::Task<> writeRobotScore(QString challengeId, qint64 score) const;

private:
    std::shared_ptr<cloud::Firestore> m_store;
};

// Runs a store step; on failure logs "<what>: <failure>" and runs it once more
// (a second failure reaches the caller).
template <typename Make>
auto retriedOnce(QString what, Make make) -> decltype(make());

} // namespace duel

#include "services/duel_store_retry.h"
