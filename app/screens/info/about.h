#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class About : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
};
