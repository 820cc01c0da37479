/*
 * Passes duel::frenchDuel(), the uid and the opponent on to the shared question page.
 */
#include "screens/challengesfr/question_screenfr.h"

QuestionScreenfr::QuestionScreenfr(QString uid, QString opponent, QWidget* parent)
    : duel::QuestionPage(duel::frenchDuel(), std::move(uid), std::move(opponent), parent)
{
    setObjectName(QStringLiteral("QuestionScreenfr"));
}
