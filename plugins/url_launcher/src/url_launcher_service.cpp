/*
 * Checks a link's scheme and its essential part before handing it to the desktop; launch() goes
 * through canLaunch() to isAllowed(), so a refused link never reaches QDesktopServices.
 */
#include "url_launcher/url_launcher_service.h"

#include <QDesktopServices>

UrlLauncherService::UrlLauncherService(QObject* parent) : QObject(parent) {}

bool UrlLauncherService::canLaunch(const QUrl& url) const
{
    return isAllowed(url);
}

bool UrlLauncherService::isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // These links have no host; the number or address is the path, so "tel:123" passes and a bare
    // "tel:" does not.
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}

bool UrlLauncherService::launch(const QUrl& url)
{
    return canLaunch(url) && QDesktopServices::openUrl(url);
}
