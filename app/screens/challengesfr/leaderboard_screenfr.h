/*
 * Gives the shared leaderboard page a constructor needing just a parent.
 */
#pragma once
// The French duel leaderboard.
#include "screens/challenges/leaderboard_page.h"

class LeaderboardScreenfr : public duel::LeaderboardPage {
    Q_OBJECT
public:
    explicit LeaderboardScreenfr(QWidget* parent = nullptr);
};
