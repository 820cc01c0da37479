#include "common/spawn.h"

#include "common/log.h"

#include <exception>

namespace velnor {
namespace {

QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logLine((what.isEmpty() ? QStringLiteral("Unhandled error") : what) + QStringLiteral(": ")
                + currentExceptionText());
    }
}

} // namespace

void spawn(QCoro::Task<> task, QString what)
{
    // The coroutine frame of `guarded` owns `task` and frees itself when done.
    guarded(std::move(task), std::move(what));
}

QString currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace velnor
