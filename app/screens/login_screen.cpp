#include "screens/login_screen.h"

LoginScreen::LoginScreen(QString language)
{
    setTitle(QStringLiteral("Login"));
}
