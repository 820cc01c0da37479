#pragma once
// Placeholder until this page is built.
#include "toolkit/scaffold.h"

class CountrySignupScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit CountrySignupScreen(QString language);
};
