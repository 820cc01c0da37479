#pragma once
// The Arabic duel's waiting screen.
#include "screens/challenges/waiting_page.h"

class WaitingScreen : public duel::WaitingPage {
    Q_OBJECT
public:
    explicit WaitingScreen(QString uid, QWidget* parent = nullptr);
};
