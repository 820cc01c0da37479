/*
 * Binds the shared leaderboard page to the Arabic variant and names it.
 */
#include "screens/challenges/leaderboard_screen.h"

LeaderboardScreen::LeaderboardScreen(QWidget* parent) : duel::LeaderboardPage(duel::arabicDuel(), parent)
{
    setObjectName(QStringLiteral("LeaderboardScreen"));
}
