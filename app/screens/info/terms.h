#pragma once
// The terms and conditions of use, in English for every edition.
#include "screens/info/info_page.h"

class Terms : public info::InfoPage {
    Q_OBJECT
public:
    explicit Terms(QWidget* parent = nullptr);
};
