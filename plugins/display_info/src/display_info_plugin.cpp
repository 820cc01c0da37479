/*
 * Publishes a parentless DisplayInfoService under its kServiceName, creating it only if the
 * reference yields a registrar.
 */
#include "display_info/display_info_plugin.h"

#include "display_info/display_info_service.h"

#include <nimbel/registrar.h>

void DisplayInfoPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(DisplayInfoService::kServiceName), new DisplayInfoService);
}
