#pragma once
// The usage-analytics client of the default cloud app. The desktop edition has
// no analytics service: every call fails with cloud::Error
// "analytics/unavailable", which callers that start it without waiting report
// through velnor::spawn.
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

class UsageAnalytics {
public:
    QCoro::Task<> setAnalyticsCollectionEnabled(bool enabled) const;
    QCoro::Task<> logEvent(QString name, QVariantMap parameters) const;
};
