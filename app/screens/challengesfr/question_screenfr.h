#pragma once
// The French duel's question screen.
#include "screens/challenges/question_page.h"

class QuestionScreenfr : public duel::QuestionPage {
    Q_OBJECT
public:
    QuestionScreenfr(QString uid, QString opponent, QWidget* parent = nullptr);
};
