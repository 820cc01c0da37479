#pragma once
// The welcome page of the Arabic quiz duels.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class ChallengeWelcomeScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit ChallengeWelcomeScreen(QWidget* parent = nullptr);
};
