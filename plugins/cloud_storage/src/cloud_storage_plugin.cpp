/*
 * Resolves the host's reference to a registrar and publishes a new cloud::StorageService there by
 * name; without a registrar the call returns having created nothing and reports no error.
 */
#include "cloud_storage/cloud_storage_plugin.h"

#include "cloud/plugin_services.h"

#include <nimbel/registrar.h>

namespace {

void PublishCloudStorageServices(nimbel::PluginRegistrar& registrar)
{
    registrar.publish(QString::fromLatin1(cloud::kStorageServiceName), new cloud::StorageService);
}

} // namespace

void CloudStoragePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudStorageServices(*registrar);
}
