#include "cloud_storage/cloud_storage_plugin.h"

#include <nimbel/registrar.h>

namespace {

// The one place where the plug-in publishes the cloud file-storage client of the cloud
// library (registrar.publish(name, client)); the library does not offer it yet.
void PublishCloudStorageServices(nimbel::PluginRegistrar& registrar)
{
    Q_UNUSED(registrar);
}

} // namespace

void CloudStoragePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudStorageServices(*registrar);
}
