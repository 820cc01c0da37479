#pragma once
// The duel leaderboard of both variants: the ten players with the highest
// totals, live, and the viewer's own total at the bottom. The French list
// ranks French users only. Users without a total are not ranked.
#include "screens/challenges/duel_variant.h"
#include "toolkit/scaffold.h"

#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QVBoxLayout;
class QStackedLayout;

namespace duel {

class LeaderboardPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    LeaderboardPage(const DuelVariant& variant, QWidget* parent = nullptr);

    // The ranked rows as "mark|name|points" and the own row as "name|points" (empty until read).
    QStringList rankedTexts() const { return m_rankedTexts; }
    QString ownText() const { return m_ownText; }
    bool isLoaded() const { return m_loaded; }

private:
    static QCoro::Task<> readOwn(QPointer<LeaderboardPage> self, QString uid);
    void showRanked(const cloud::QuerySnapshot& snap);

    const DuelVariant& m_variant;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_ownBox = nullptr;
    QStringList m_rankedTexts;
    QString m_ownText;
    bool m_loaded = false;
    cloud::ListenerRegistration m_subscription;
};

} // namespace duel
