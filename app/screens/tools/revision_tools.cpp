/*
 * Keeps one page factory per revision tool in a process-wide map, which a registration has to fill
 * before creation can return a page for that tool.
 */
#include "screens/tools/revision_tools.h"

#include <QHash>

namespace studytools {
namespace {

QHash<int, PageFactory>& factories()
{
    static QHash<int, PageFactory> map;
    return map;
}

} // namespace

void setRevisionToolPage(RevisionTool tool, PageFactory factory)
{
    factories().insert(int(tool), std::move(factory));
}

QWidget* createRevisionToolPage(RevisionTool tool)
{
    const PageFactory factory = factories().value(int(tool));
    return factory ? factory() : nullptr;
}

} // namespace studytools
