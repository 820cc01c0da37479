/*
 * Publishes a web view service under its service name; without a registrar nothing is created or
 * published.
 */
#include "web_view/web_view_plugin.h"

#include "web_view/web_view_service.h"

#include <nimbel/registrar.h>

void WebViewPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(WebViewService::kServiceName), new WebViewService);
}
