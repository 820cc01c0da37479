/*
 * Filters a task list to one calendar day and weighs completed minutes against planned ones,
 * leaving the tasks themselves unchanged.
 */
#include "screens/studymang/task_day.h"

namespace studytools {

bool isOnDay(const Task& task, QDate day)
{
    return task.date.isValid() && task.date.date() == day;
}

TaskList tasksOnDay(const TaskList& tasks, QDate day)
{
    TaskList result;
    for (const auto& task : tasks)
        if (isOnDay(*task, day))
            result.append(task);
    return result;
}

double productivityPercentage(const TaskList& tasks)
{
    qint64 planned = 0;
    qint64 done = 0;
    for (const auto& task : tasks) {
        planned += task->duration.count();
        if (task->isCompleted)
            done += task->duration.count();
    }
    // Avoids a division by zero. With 90 minutes planned and 45 completed the result is 50.0.
    if (planned < 1)
        return 0.0;
    return double(done) / double(planned) * 100.0;
}

} // namespace studytools
