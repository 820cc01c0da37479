#include "screens/info/support.h"

Support::Support(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setTitle(QStringLiteral("ادعمنا"));
}
