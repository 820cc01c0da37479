#include "screens/revision/revision_list.h"

#include "toolkit/preferences.h"

namespace revision {

QStringList readRevisionList()
{
    return toolkit::Preferences::instance().getStringList(revisionListKey).value_or(QStringList());
}

bool revisionListHolds(const QStringList& list, const QString& key)
{
    return list.contains(key, Qt::CaseSensitive);
}

void addToRevisionList(const QString& key)
{
    QStringList list = readRevisionList();
    if (revisionListHolds(list, key))
        return;
    list.append(key);
    // A failed write is logged by the store; the screens go on as if it had worked.
    toolkit::Preferences::instance().setStringList(revisionListKey, list);
}

void removeFromRevisionList(const QString& key)
{
    QStringList list = readRevisionList();
    if (list.removeAll(key) == 0)
        return;
    toolkit::Preferences::instance().setStringList(revisionListKey, list);
}

} // namespace revision
