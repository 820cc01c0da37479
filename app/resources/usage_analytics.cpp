/*
 * Answers each analytics call with a task that fails with the same cloud::Error.
 */
#include "resources/usage_analytics.h"

#include "cloud/core/error.h"

namespace {

[[noreturn]] void analyticsUnavailable()
{
    throw cloud::Error(QStringLiteral("analytics/unavailable"),
                       QStringLiteral("Usage analytics is not available on this platform."));
}

} // namespace

QCoro::Task<> UsageAnalytics::setAnalyticsCollectionEnabled(bool) const
{
    analyticsUnavailable();
    // Never reached, but it makes this function a coroutine: the error is held in the task instead
    // of being thrown straight at the caller.
    co_return;
}

QCoro::Task<> UsageAnalytics::logEvent(QString, QVariantMap) const
{
    analyticsUnavailable();
    co_return;
}
