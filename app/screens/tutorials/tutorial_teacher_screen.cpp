#include "screens/tutorials/tutorial_teacher_screen.h"

TutorialTeacherScreen::TutorialTeacherScreen(QString uid, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
{
    setObjectName(QStringLiteral("TutorialTeacherScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("TutorialTeacherScreen"));
    setBody(new QWidget);
}
