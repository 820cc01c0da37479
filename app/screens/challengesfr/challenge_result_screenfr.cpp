/*
 * Passes duel::frenchDuel() and the document id to the shared result page.
 */
#include "screens/challengesfr/challenge_result_screenfr.h"

ChallengeResultScreenfr::ChallengeResultScreenfr(QString docId, QWidget* parent) : duel::ResultPage(duel::frenchDuel(), std::move(docId), parent)
{
    setObjectName(QStringLiteral("ChallengeResultScreenfr"));
}
