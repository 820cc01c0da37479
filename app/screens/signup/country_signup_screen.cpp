#include "screens/signup/country_signup_screen.h"

CountrySignupScreen::CountrySignupScreen(QString language)
{
    setTitle(QStringLiteral("Sign up"));
}
