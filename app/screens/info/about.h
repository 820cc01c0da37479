#pragma once
// What the platform is, its mission and vision, and how to reach its maker.
// In English for every edition.
#include "screens/info/info_page.h"

class About : public info::InfoPage {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
};
