/*
 * Binds the shared subject choice page to the Arabic variant.
 */
#include "screens/challenges/material_selection_screen.h"

MaterialSelectionScreen::MaterialSelectionScreen(QWidget* parent)
    : duel::SubjectChoicePage(duel::arabicDuel(), parent)
{
    setObjectName(QStringLiteral("MaterialSelectionScreen"));
}
