#pragma once
// The historic-dates tool's page: titled "التواريخ", its body the dates menu,
// given a new empty list each time the page is built.
#include "toolkit/scaffold.h"

class datesmenu;

class dates : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit dates(QWidget* parent = nullptr);
    datesmenu* menu() const { return m_menu; }

private:
    datesmenu* m_menu;
};
