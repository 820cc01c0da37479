#pragma once
// The Arabic duel's question screen.
#include "screens/challenges/question_page.h"

class QuestionScreen : public duel::QuestionPage {
    Q_OBJECT
public:
    QuestionScreen(QString uid, QString opponent, QWidget* parent = nullptr);
};
