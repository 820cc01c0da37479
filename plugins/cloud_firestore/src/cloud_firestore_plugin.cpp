/*
 * Creates a cloud::FirestoreService and publishes it by name, but only after the host's reference
 * has yielded a registrar; with a null one, registration quietly does nothing.
 */
#include "cloud_firestore/cloud_firestore_plugin.h"

#include "cloud/plugin_services.h"

#include <nimbel/registrar.h>

namespace {

void PublishCloudFirestoreServices(nimbel::PluginRegistrar& registrar)
{
    registrar.publish(QString::fromLatin1(cloud::kFirestoreServiceName), new cloud::FirestoreService);
}

} // namespace

void CloudFirestorePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudFirestoreServices(*registrar);
}
