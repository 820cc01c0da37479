#pragma once
// The welcome page of the French quiz duels: a rewarded ad, when the platform
// has a mobile-ads client, then the subject choice (once per press); and the
// leaderboard.
#include "screens/challengesfr/rewarded_ads.h"
#include "toolkit/scaffold.h"

class QAbstractButton;

class ChallengeWelcomeScreenfr : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit ChallengeWelcomeScreenfr(QWidget* parent = nullptr);
    ~ChallengeWelcomeScreenfr() override;

    QAbstractButton* startButton() const { return m_start; }
    QAbstractButton* leaderboardButton() const { return m_leaderboard; }
    bool isLoading() const { return m_loading; }

    void _loadingAd();
    void _goToNextScreen();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLoading(bool on);

    bool m_loading = false;
    std::shared_ptr<duel::RewardedAd> m_ad;
    QAbstractButton* m_start;
    QAbstractButton* m_leaderboard;
    QWidget* m_layer;
};
