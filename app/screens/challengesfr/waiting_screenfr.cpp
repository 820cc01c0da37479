/*
 * Passes duel::frenchDuel() and the uid to the shared waiting page.
 */
#include "screens/challengesfr/waiting_screenfr.h"

WaitingScreenfr::WaitingScreenfr(QString uid, QWidget* parent)
    : duel::WaitingPage(duel::frenchDuel(), std::move(uid), parent)
{
    setObjectName(QStringLiteral("WaitingScreenfr"));
}
