#pragma once
// Starting work without waiting for it: the one place that owns such a task
// and reports a failure that escaped it, so nothing is silently dropped.
#include <QCoro/QCoroTask>
#include <QString>

namespace velnor {

// Runs the task to completion in the background. A failure that escapes the
// task is written to the log as "<what>: <failure text>" (or "Unhandled error: ...").
void spawn(QCoro::Task<> task, QString what = {});

// Text of the exception currently being handled (for catch (...) blocks).
QString currentExceptionText();

} // namespace velnor
