/*
 * Publishes a newly created cloud::AuthService under its service name when the host's reference
 * yields a registrar; otherwise nothing is created, and no pointer is kept here.
 */
#include "cloud_auth/cloud_auth_plugin.h"

#include "cloud/plugin_services.h"

#include <nimbel/registrar.h>

namespace {

void PublishCloudAuthServices(nimbel::PluginRegistrar& registrar)
{
    registrar.publish(QString::fromLatin1(cloud::kAuthServiceName), new cloud::AuthService);
}

} // namespace

void CloudAuthPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudAuthServices(*registrar);
}
