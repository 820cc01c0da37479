/*
 * Passes duel::frenchDuel() to the shared leaderboard page.
 */
#include "screens/challengesfr/leaderboard_screenfr.h"

LeaderboardScreenfr::LeaderboardScreenfr(QWidget* parent) : duel::LeaderboardPage(duel::frenchDuel(), parent)
{
    setObjectName(QStringLiteral("LeaderboardScreenfr"));
}
