#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class Help : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Help(QWidget* parent = nullptr);
};
