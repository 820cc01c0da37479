/*
 * Sets a title and an object name and adds no text.
 */
#include "screens/info/help.h"

Help::Help(QWidget* parent)
    : info::InfoPage(QStringLiteral("Help Center"), parent)
{
    setObjectName(QStringLiteral("Help"));
}
