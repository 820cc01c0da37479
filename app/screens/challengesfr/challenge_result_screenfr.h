#pragma once
// The French duel's result screen.
#include "screens/challenges/result_page.h"

class ChallengeResultScreenfr : public duel::ResultPage {
    Q_OBJECT
public:
    explicit ChallengeResultScreenfr(QString docId, QWidget* parent = nullptr);
};
