#pragma once
// The Arabic duel's choice of subjects and chapters.
// Placeholder until the duel pages are built: it shows its title only.
#include "toolkit/scaffold.h"

class MaterialSelectionScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit MaterialSelectionScreen(QWidget* parent = nullptr);
};
