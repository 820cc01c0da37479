#include "screens/tutorials/tutorial_list_screen_web.h"

TutorialListScreenWeb::TutorialListScreenWeb(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("TutorialListScreenWeb"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الدورات"));
    setBody(new QWidget);
}
