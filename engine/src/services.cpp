/*
 * Keeps a process-wide table of services by name, with one mutex around each access. The table
 * does not own the services.
 */
#include "nimbel/services.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <algorithm>

namespace nimbel {
namespace {

QMutex g_mutex;
QHash<QString, QPointer<QObject>>& Table()
{
    // QPointer turns null when its object is deleted, so a dead service leaves an entry but no
    // dangling pointer.
    static QHash<QString, QPointer<QObject>> table;
    return table;
}

} // namespace

ServiceRegistry& ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::publish(const QString& name, QObject* service)
{
    QMutexLocker lock(&g_mutex);
    // A repeated name replaces the earlier service; null withdraws the name.
    if (service)
        Table().insert(name, service);
    else
        Table().remove(name);
}

QObject* ServiceRegistry::find(const QString& name) const
{
    QMutexLocker lock(&g_mutex);
    const auto it = Table().constFind(name);
    return it == Table().constEnd() ? nullptr : it->data();
}

QStringList ServiceRegistry::names() const
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    for (auto it = Table().cbegin(); it != Table().cend(); ++it)
        if (*it)
            out.append(it.key());
    // QHash has no stable order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace nimbel
