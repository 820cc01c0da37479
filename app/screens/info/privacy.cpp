#include "screens/info/privacy.h"

Privacy::Privacy(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setTitle(QStringLiteral("Privacy Policy"));
}
