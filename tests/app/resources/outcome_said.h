#pragma once

#include "cloud/core/wait.h"
#include "utils/failure.h"

#include <QString>

// "success", or the failure as "[code] message".
inline QString said(QCoro::Task<Outcome> task)
{
    const Outcome outcome = cloud::blockingWait(std::move(task));
    return outcome ? QStringLiteral("success") : outcome.failure().text();
}
