#pragma once
// The welcome page of the French quiz duels.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class ChallengeWelcomeScreenfr : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit ChallengeWelcomeScreenfr(QWidget* parent = nullptr);
};
