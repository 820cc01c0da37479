#pragma once
// The service information page of course creation: the support telephone
// line, which opens the "tel" link with the system's handler.
#include "toolkit/scaffold.h"

class QPushButton;

class AddTutorialScreenTemp : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit AddTutorialScreenTemp(QWidget* parent = nullptr);
    QPushButton* supportLine() const { return m_support; }

private:
    QPushButton* m_support = nullptr;
};
