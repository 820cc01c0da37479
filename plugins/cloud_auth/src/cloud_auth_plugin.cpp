#include "cloud_auth/cloud_auth_plugin.h"

#include <nimbel/registrar.h>

namespace {

// The one place where the plug-in publishes the authentication client of the cloud
// library (registrar.publish(name, client)); the library does not offer it yet.
void PublishCloudAuthServices(nimbel::PluginRegistrar& registrar)
{
    Q_UNUSED(registrar);
}

} // namespace

void CloudAuthPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudAuthServices(*registrar);
}
