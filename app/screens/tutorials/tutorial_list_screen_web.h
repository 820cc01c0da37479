#pragma once
// The course catalogue of the wide layout.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class TutorialListScreenWeb : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit TutorialListScreenWeb(QWidget* parent = nullptr);
};
