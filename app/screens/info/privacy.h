#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class Privacy : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Privacy(QWidget* parent = nullptr);
};
