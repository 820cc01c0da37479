#include "screens/challenges/material_selection_screen.h"

MaterialSelectionScreen::MaterialSelectionScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("MaterialSelectionScreen"));
    setTitle(QStringLiteral("اختر المواد و الوحدات"));
    setBody(new QWidget);
}
