#include "responsive/responsive_layout.h"

ResponsiveLayout::ResponsiveLayout(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setTitle(QStringLiteral("Velnor"));
}
