/*
 * Turns the host's reference into a registrar and hands it a newly created cloud::CoreService
 * under its service name; a null registrar means no service is created.
 */
#include "cloud_core/cloud_core_plugin.h"

#include "cloud/plugin_services.h"

#include <nimbel/registrar.h>

namespace {

void PublishCloudCoreServices(nimbel::PluginRegistrar& registrar)
{
    registrar.publish(QString::fromLatin1(cloud::kCoreServiceName), new cloud::CoreService);
}

} // namespace

void CloudCorePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudCoreServices(*registrar);
}
