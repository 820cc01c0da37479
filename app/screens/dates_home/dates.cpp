/*
 * Creates the menu as the page's child, then installs it as the body.
 */
#include "screens/dates_home/dates.h"

#include "screens/dates_home/datesmenu.h"

dates::dates(QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_menu(new datesmenu(QStringList{}, this))
{
    setRightToLeft(true);
    setTitle(QStringLiteral("التواريخ"));
    setBody(m_menu);
}
