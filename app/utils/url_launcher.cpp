/*
 * Routes each question and each request to the registered plug-in, looked up anew on every call,
 * and falls back to the plug-in's static link rule and Qt when the lookup finds none.
 */
#include "utils/url_launcher.h"

#include <nimbel/services.h>
#include <url_launcher/url_launcher_service.h>

#include <QDesktopServices>

namespace url_launcher {
namespace {

// The URL launcher plug-in's service, when the host registered it.
UrlLauncherService* service()
{
    return nimbel::ServiceRegistry::instance().find<UrlLauncherService>(
        QString::fromLatin1(UrlLauncherService::kServiceName));
}

} // namespace

bool canLaunch(const QUrl& url)
{
    if (UrlLauncherService* plugin = service())
        return plugin->canLaunch(url);
    return UrlLauncherService::isAllowed(url);
}

bool launch(const QUrl& url)
{
    if (UrlLauncherService* plugin = service())
        return plugin->launch(url);
    // A caller may skip canLaunch(), so the rule is applied again before Qt gets the link.
    if (!UrlLauncherService::isAllowed(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace url_launcher
