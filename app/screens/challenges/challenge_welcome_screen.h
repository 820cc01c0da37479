#pragma once
// The welcome page of the Arabic quiz duels: start a duel, or open the
// leaderboard. The start goes to the subject choice through the advertising
// step; while the video ad page is not available here, it opens the subject
// choice directly (see _showFullScreenAdDialog).
#include "toolkit/scaffold.h"

class QAbstractButton;

class ChallengeWelcomeScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit ChallengeWelcomeScreen(QWidget* parent = nullptr);

    QAbstractButton* startButton() const { return m_start; }
    QAbstractButton* leaderboardButton() const { return m_leaderboard; }

    // The advertising step before the subject choice. Slot for the video ad
    // page: until it exists, this opens MaterialSelectionScreen itself.
    void _showFullScreenAdDialog();

private:
    QAbstractButton* m_start;
    QAbstractButton* m_leaderboard;
};
