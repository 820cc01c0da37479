#include "screens/info/help.h"

Help::Help(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setTitle(QStringLiteral("Help Center"));
}
