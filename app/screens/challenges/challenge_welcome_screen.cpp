#include "screens/challenges/challenge_welcome_screen.h"

ChallengeWelcomeScreen::ChallengeWelcomeScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("ChallengeWelcomeScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("التحديات"));
    setBody(new QWidget);
}
