#pragma once
// The course catalogue of the narrow layout.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class TutorialListScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit TutorialListScreen(QWidget* parent = nullptr);
};
