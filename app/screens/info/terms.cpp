#include "screens/info/terms.h"

Terms::Terms(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setTitle(QStringLiteral("Terms and Conditions of Use"));
}
