#pragma once
// The help centre: a title bar over an empty page.
#include "screens/info/info_page.h"

class Help : public info::InfoPage {
    Q_OBJECT
public:
    explicit Help(QWidget* parent = nullptr);
};
