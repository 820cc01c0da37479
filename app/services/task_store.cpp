/*
 * Keeps the planner's list, the stopwatch counters and the chosen specialty in the shared
 * preferences. load must run before save, since a store that was never loaded would write its
 * empty list over the stored tasks. load splits the stored texts into parsed tasks and unreadable
 * leftovers, and save joins the two again. The stopwatch and specialty functions are static and
 * touch neither list.
 */
#include "services/task_store.h"

#include "common/log.h"
#include "toolkit/preferences.h"

void TaskStore::load()
{
    auto& prefs = toolkit::Preferences::instance();
    m_tasks.clear();
    m_unreadable.clear();
    m_loadFailed = false;
    if (!prefs.contains(tasksKey()))
        return;
    const std::optional<QStringList> stored = prefs.getStringList(tasksKey());
    if (!stored) {
        m_loadFailed = true;
        velnor::logLine(QStringLiteral("Error loading tasks: the stored value is not a list of texts"));
        return;
    }
    for (qsizetype i = 0; i < stored->size(); ++i) {
        QString error;
        if (std::optional<Task> task = Task::fromJson(stored->at(i), &error)) {
            m_tasks.append(std::make_shared<Task>(std::move(*task)));
        } else {
            m_unreadable.append(stored->at(i));
            velnor::logLine(QStringLiteral("Error loading task %1: %2").arg(i).arg(error));
        }
    }
}

bool TaskStore::save() const
{
    if (m_loadFailed)
        return false;
    QStringList texts;
    texts.reserve(m_tasks.size() + m_unreadable.size());
    for (const auto& task : m_tasks)
        texts.append(task->toJson());
    // The leftovers go last, so their place in the order is not kept: stored entries A, broken, B
    // are written back as A, B, broken.
    texts.append(m_unreadable);
    return toolkit::Preferences::instance().setStringList(tasksKey(), texts);
}

void TaskStore::moveStopwatchTime(const QString& oldTitle, const QString& newTitle, bool oldTitleStillUsed)
{
    if (oldTitle == newTitle)
        return;
    auto& prefs = toolkit::Preferences::instance();
    const std::optional<qint64> moved = prefs.getInt(sessionKey(oldTitle));
    if (!moved)
        return;
    // With 120 under the old title and 300 under the new one, the new key ends at 420; a new title
    // without a counter starts from 0.
    prefs.setInt(sessionKey(newTitle), prefs.getInt(sessionKey(newTitle)).value_or(0) + *moved);
    if (!oldTitleStillUsed)
        prefs.remove(sessionKey(oldTitle));
}

std::optional<QString> TaskStore::loadSpecialty()
{
    return toolkit::Preferences::instance().getString(specialtyKey());
}

void TaskStore::saveSpecialty(const QString& stream)
{
    toolkit::Preferences::instance().setString(specialtyKey(), stream);
}
