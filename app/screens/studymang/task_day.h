#pragma once
// Which tasks belong to a day, and the day's productivity.
#include "services/task_store.h"

#include <QDate>

namespace studytools {

// A task is on `day` when its date, read in its own time zone, has that year,
// month and day.
bool isOnDay(const Task& task, QDate day);
TaskList tasksOnDay(const TaskList& tasks, QDate day);
// Percent of the planned minutes that belong to completed tasks; 0 when less
// than a whole minute is planned.
double productivityPercentage(const TaskList& tasks);

} // namespace studytools
