#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class Terms : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Terms(QWidget* parent = nullptr);
};
