#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class LoginScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit LoginScreen(QString language);
};
