#include "cloud_firestore/cloud_firestore_plugin.h"

#include <nimbel/registrar.h>

namespace {

// The one place where the plug-in publishes the document-database client of the cloud
// library (registrar.publish(name, client)); the library does not offer it yet.
void PublishCloudFirestoreServices(nimbel::PluginRegistrar& registrar)
{
    Q_UNUSED(registrar);
}

} // namespace

void CloudFirestorePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        PublishCloudFirestoreServices(*registrar);
}
