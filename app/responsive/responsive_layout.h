#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class ResponsiveLayout : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit ResponsiveLayout(QWidget* parent = nullptr);
};
