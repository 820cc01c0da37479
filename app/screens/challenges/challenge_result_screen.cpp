/*
 * Runs the shared duel result page with the Arabic duel's settings.
 */
#include "screens/challenges/challenge_result_screen.h"

ChallengeResultScreen::ChallengeResultScreen(QString docId, QWidget* parent) : duel::ResultPage(duel::arabicDuel(), std::move(docId), parent)
{
    setObjectName(QStringLiteral("ChallengeResultScreen"));
}
