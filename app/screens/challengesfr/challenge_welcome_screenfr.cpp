#include "screens/challengesfr/challenge_welcome_screenfr.h"

ChallengeWelcomeScreenfr::ChallengeWelcomeScreenfr(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("ChallengeWelcomeScreenfr"));
    setTitle(QStringLiteral("Les Défis"));
    setBody(new QWidget);
}
