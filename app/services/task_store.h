#pragma once
// The planner's tasks and their place in the preference store. The list is
// shared: the planner owns it while it is open, the stopwatch changes one of
// its tasks and saves the list when its page closes, the statistics read it.
#include "models/task.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

using TaskList = QList<std::shared_ptr<Task>>;

class TaskStore {
public:
    // Preference keys.
    static QString tasksKey() { return QStringLiteral("tasks"); }
    static QString specialtyKey() { return QStringLiteral("specialty"); }
    static QString sessionKey(const QString& title) { return QStringLiteral("session_") + title; }
    static QString accumulatedKey(const QString& title) { return QStringLiteral("accumulated_") + title; }

    TaskList& tasks() { return m_tasks; }
    const TaskList& tasks() const { return m_tasks; }

    // Reads "tasks" into the list, in stored order. An entry that is not a
    // task is logged and left out of the list, but kept: every later save
    // writes it back after the tasks. When the value itself cannot be read
    // (it is not a list of texts) the list starts empty and nothing is ever
    // saved over it.
    void load();
    // Writes the whole list under "tasks"; false when nothing was written.
    bool save() const;
    bool loadFailed() const { return m_loadFailed; }
    int unreadableCount() const { return int(m_unreadable.size()); }

    // A task renamed from `oldTitle` to `newTitle` takes its stopwatch time
    // along: the value under the old title's session key is added to the new
    // title's one. The old key is removed unless `oldTitleStillUsed` (another
    // task keeps that title and shares the counter).
    static void moveStopwatchTime(const QString& oldTitle, const QString& newTitle, bool oldTitleStillUsed);

    static std::optional<QString> loadSpecialty();
    static void saveSpecialty(const QString& stream);

private:
    TaskList m_tasks;
    QStringList m_unreadable;   // stored entries that are not tasks, as they were stored
    bool m_loadFailed = false;
};
