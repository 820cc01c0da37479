/*
 * Shows the tools list as the body of a right-to-left page.
 */
#include "screens/tools/study_tools_page.h"

#include "screens/tools/study_tools_list.h"

StudyToolsPage::StudyToolsPage(QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_list(new StudyToolsList)
{
    setObjectName(QStringLiteral("StudyToolsPage"));
    setRightToLeft(true);
    setBody(m_list);
}
