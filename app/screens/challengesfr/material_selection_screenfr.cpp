/*
 * Passes duel::frenchDuel() to the shared subject choice page as its settings.
 */
#include "screens/challengesfr/material_selection_screenfr.h"

MaterialSelectionScreenfr::MaterialSelectionScreenfr(QWidget* parent)
    : duel::SubjectChoicePage(duel::frenchDuel(), parent)
{
    setObjectName(QStringLiteral("MaterialSelectionScreenfr"));
}
