#pragma once
// Like WaitFor, but deferred deletes stay queued: a page popped meanwhile
// lives on, off its navigator, while the work it awaited finishes.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

template <typename Condition>
bool WaitKeepingDeferredDeletes(Condition condition, int timeout_ms = 5000)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}
