#pragma once
// One player's search for an opponent, behind the waiting screens: the search
// is announced, the player's own users document is watched (another client
// may claim the player), and a matching pass runs 10 s after the start and
// again 10 s after each pass has ended. A pass claims the first waiting player
// with a common subject and chapter, trying the next one when a claim is
// refused; when none is found and 45 s have passed on this client's clock
// since the search began, the player is paired with the robot.
//
// paired() is emitted once, with the opponent's uid or "ROBOT", whichever way
// the pairing came.
#include "cloud/firestore/firestore.h"
#include "services/duel_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

namespace toolkit {
class Timer;
}

namespace duel {

inline constexpr int kPassIntervalMs = 10'000;
inline constexpr qint64 kRobotAfterSeconds = 45;

class MatchSearch : public QObject {
    Q_OBJECT
public:
    MatchSearch(std::shared_ptr<cloud::Firestore> store, QString uid, QObject* parent = nullptr);
    // On the app's store.
    explicit MatchSearch(QString uid, QObject* parent = nullptr);
    ~MatchSearch() override;

    // Starts the search (once).
    void start();
    // Ends the search when the player goes away: `online` false unless a
    // pairing came first, and only for this search (a newer one of the same
    // player stays). Safe to call when the object is about to be destroyed.
    void leave();

    bool isSearching() const { return m_searching; }
    // Whether the search is stored (and with it, its start).
    bool isAnnounced() const { return m_announced; }
    const QString& uid() const { return m_uid; }
    QString opponent() const { return m_opponent; }
    int passesRun() const { return m_passes; }

Q_SIGNALS:
    void paired(QString opponent);

private:
    static QCoro::Task<> begin(QPointer<MatchSearch> self);
    static QCoro::Task<> runPass(QPointer<MatchSearch> self);
    static QCoro::Task<> leaveSearch(DuelStore store, QString uid, std::optional<cloud::Timestamp> searchStart);
    void onOwnDocument(const cloud::DocumentSnapshot& snap);
    void follow(const QString& opponent);
    void armPass();

    DuelStore m_store;
    QString m_uid;
    bool m_started = false;
    bool m_searching = false;
    bool m_announced = false;
    bool m_passRunning = false;
    bool m_left = false;
    int m_passes = 0;
    QString m_opponent;
    QDateTime m_clientStart; // the search's start on this client's clock
    std::optional<cloud::Timestamp> m_searchStart; // the stored start of this search, once known
    toolkit::Timer* m_timer;
    cloud::ListenerRegistration m_subscription;
};

} // namespace duel
