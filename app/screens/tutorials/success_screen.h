#pragma once
// The page that replaces the course form once the course is saved; its button
// returns to the page that had opened the form.
#include "toolkit/scaffold.h"

class QPushButton;

class SuccessScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit SuccessScreen(QWidget* parent = nullptr);
    QPushButton* homeButton() const { return m_home; }

private:
    QPushButton* m_home = nullptr;
};
