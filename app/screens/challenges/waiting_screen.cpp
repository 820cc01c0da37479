/*
 * Binds the shared waiting page to the Arabic duel's settings.
 */
#include "screens/challenges/waiting_screen.h"

WaitingScreen::WaitingScreen(QString uid, QWidget* parent) : duel::WaitingPage(duel::arabicDuel(), std::move(uid), parent)
{
    setObjectName(QStringLiteral("WaitingScreen"));
}
