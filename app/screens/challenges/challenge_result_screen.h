#pragma once
// The Arabic duel's result screen.
#include "screens/challenges/result_page.h"

class ChallengeResultScreen : public duel::ResultPage {
    Q_OBJECT
public:
    explicit ChallengeResultScreen(QString docId, QWidget* parent = nullptr);
};
