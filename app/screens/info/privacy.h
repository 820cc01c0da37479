#pragma once
// The privacy policy, in English for every edition.
#include "screens/info/info_page.h"

class Privacy : public info::InfoPage {
    Q_OBJECT
public:
    explicit Privacy(QWidget* parent = nullptr);
};
