/*
 * Publishes a parentless UrlLauncherService under its kServiceName once the reference has yielded
 * a registrar, else nothing.
 */
#include "url_launcher/url_launcher_plugin.h"

#include "url_launcher/url_launcher_service.h"

#include <nimbel/registrar.h>

void UrlLauncherPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(UrlLauncherService::kServiceName), new UrlLauncherService);
}
