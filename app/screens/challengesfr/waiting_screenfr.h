#pragma once
// The French duel's waiting screen.
#include "screens/challenges/waiting_page.h"

class WaitingScreenfr : public duel::WaitingPage {
    Q_OBJECT
public:
    explicit WaitingScreenfr(QString uid, QWidget* parent = nullptr);
};
