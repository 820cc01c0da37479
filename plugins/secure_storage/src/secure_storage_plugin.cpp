/*
 * Publishes a SecureStorageService on its default file under its kServiceName, if the reference
 * yields a registrar.
 */
#include "secure_storage/secure_storage_plugin.h"

#include "secure_storage/secure_storage_service.h"

#include <nimbel/registrar.h>

void SecureStoragePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(SecureStorageService::kServiceName), new SecureStorageService);
}
