#include "screens/tools/tools_settings.h"

#include "cloud/app.h"

namespace studytools {
namespace {

// A key of the [tools] group of the settings file; empty when unset or before
// the cloud project (which holds the settings) is initialised.
QString toolSetting(const QString& key)
{
    if (!cloud::hasDefaultApp())
        return {};
    return cloud::settings().value(QStringLiteral("tools/") + key).trimmed();
}

} // namespace

QString studyResourceFolderAddress()
{
    return toolSetting(QStringLiteral("studyResourceFolder"));
}

QDateTime examStartMoment()
{
    const QDateTime fallback(QDate(2025, 6, 9), QTime(8, 0), Qt::LocalTime);
    const QString text = toolSetting(QStringLiteral("examStart"));
    if (text.isEmpty())
        return fallback;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? moment.toLocalTime() : fallback;
}

int examYear()
{
    bool ok = false;
    const int year = toolSetting(QStringLiteral("examYear")).toInt(&ok);
    if (ok && year >= 1 && year <= 9999)
        return year;
    return examStartMoment().date().year();
}

} // namespace studytools
