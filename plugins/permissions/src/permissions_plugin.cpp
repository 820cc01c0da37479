/*
 * Publishes a parentless PermissionsService under its kServiceName, provided the reference yields
 * a registrar; otherwise it does nothing.
 */
#include "permissions/permissions_plugin.h"

#include "permissions/permissions_service.h"

#include <nimbel/registrar.h>

void PermissionsPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(PermissionsService::kServiceName), new PermissionsService);
}
