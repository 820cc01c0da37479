#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class Support : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Support(QWidget* parent = nullptr);
};
