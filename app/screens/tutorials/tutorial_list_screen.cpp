#include "screens/tutorials/tutorial_list_screen.h"

TutorialListScreen::TutorialListScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("TutorialListScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الدورات"));
    setBody(new QWidget);
}
