/*
 * Gives the shared leaderboard a class that needs no variant argument.
 */
#pragma once
// The Arabic duel leaderboard.
#include "screens/challenges/leaderboard_page.h"

class LeaderboardScreen : public duel::LeaderboardPage {
    Q_OBJECT
public:
    explicit LeaderboardScreen(QWidget* parent = nullptr);
};
