/*
 * Passes the uid and opponent to the shared question page with the Arabic variant.
 */
#include "screens/challenges/question_screen.h"

QuestionScreen::QuestionScreen(QString uid, QString opponent, QWidget* parent)
    : duel::QuestionPage(duel::arabicDuel(), std::move(uid), std::move(opponent), parent)
{
    setObjectName(QStringLiteral("QuestionScreen"));
}
