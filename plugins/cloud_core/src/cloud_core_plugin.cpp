#include "cloud_core/cloud_core_plugin.h"

#include <nimbel/registrar.h>

namespace {

// The one place where the plug-in publishes the initialisation of the cloud project of the cloud
// library (registrar.publish(name, client)); the library does not offer it yet.
void PublishCloudCoreServices(nimbel::PluginRegistrar& registrar)
{
    Q_UNUSED(registrar);
}

} // namespace

void CloudCorePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudCoreServices(*registrar);
}
