/*
 * Publishes the window service, built around the registrar's view, so the registrar must be valid
 * before the service is made.
 */
#include "window_manager/window_manager_plugin.h"

#include "window_manager/window_manager_service.h"

#include <nimbel/registrar.h>

void WindowManagerPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(WindowManagerService::kServiceName), new WindowManagerService(registrar->view()));
}
