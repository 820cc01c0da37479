#pragma once
// The teacher's course dashboard.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class TutorialTeacherScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    TutorialTeacherScreen(QString uid, QWidget* parent = nullptr);

private:
    QString m_uid;
};
