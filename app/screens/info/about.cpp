#include "screens/info/about.h"

About::About(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setTitle(QStringLiteral("About Us"));
}
