#pragma once
// The stream choice of the average calculator: one card per stream; a card
// opens the calculator of its stream on top of this page.
#include "toolkit/scaffold.h"

class SpecialitySelectionScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit SpecialitySelectionScreen(QWidget* parent = nullptr);

    // Opens the calculator of `stream` (what a card's tap does).
    void openCalculator(const QString& stream);
};
