#pragma once
// What the result screens show of a challenge document: both players' rows,
// the winner once both have finished, and the line under the rows. ResultWatch
// follows the document live and gives up waiting for the other player after
// the longest possible round and a margin.
#include "cloud/firestore/firestore.h"

#include <QObject>
#include <QStringList>

namespace toolkit {
class Timer;
}

namespace duel {

// Longest round (10 questions of 30 s, the time-out tick and the 4 s pause) and a margin.
inline constexpr int kResultWaitMs = 10 * 35'000 + 30'000;

struct ResultRow {
    QString uid;
    qint64 score = 0;
    bool finished = false;
    bool winner = false;
};

enum class ResultLine { Waiting, Tie, ViewerWon, OpponentWon, PartnerGone };

struct DuelResult {
    ResultRow first;  // user1
    ResultRow second; // user2
    ResultLine line = ResultLine::Waiting;
    bool celebrate = false; // the viewer won
};

// The result for `viewer` of a challenge's data; `gaveUp` turns the waiting
// line into the partner-gone line.
DuelResult resultOf(const cloud::ValueMap& challenge, const QString& viewer, bool gaveUp = false);

// The robot's 35 display names of a language ("ar" or "fr"); position 15 is "BAC 2025".
const QStringList& robotNames(const QString& language);

class ResultWatch : public QObject {
    Q_OBJECT
public:
    ResultWatch(std::shared_ptr<cloud::Firestore> store, QString challengeId, QObject* parent = nullptr);
    // On the app's store.
    explicit ResultWatch(QString challengeId, QObject* parent = nullptr);

    bool hasData() const { return m_hasData; }
    const cloud::ValueMap& data() const { return m_data; }
    bool isComplete() const;
    bool gaveUp() const { return m_gaveUp; }

Q_SIGNALS:
    void changed();

private:
    cloud::ValueMap m_data;
    bool m_hasData = false;
    bool m_gaveUp = false;
    toolkit::Timer* m_timer;
    cloud::ListenerRegistration m_subscription;
};

} // namespace duel
