#pragma once
// The welcome page of the Arabic quiz duels: start a duel, or open the
// leaderboard. The start asks the user to watch an advertisement; the video ad
// page then goes on to the subject choice by itself.
#include "toolkit/scaffold.h"

class QAbstractButton;

class ChallengeWelcomeScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit ChallengeWelcomeScreen(QWidget* parent = nullptr);

    QAbstractButton* startButton() const { return m_start; }
    QAbstractButton* leaderboardButton() const { return m_leaderboard; }

    // The dialog asking to watch an advertisement before the subject choice.
    void _showPremiumDialog();
    // Opens the video ad page over the dialog; with nobody signed in (no
    // advertising manager) it opens the subject choice itself.
    void _showFullScreenAdDialog();

private:
    QAbstractButton* m_start;
    QAbstractButton* m_leaderboard;
};
