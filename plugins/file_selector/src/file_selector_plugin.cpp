/*
 * Publishes a parentless FileSelectorService under its kServiceName; a reference that yields no
 * registrar leaves nothing created.
 */
#include "file_selector/file_selector_plugin.h"

#include "file_selector/file_selector_service.h"

#include <nimbel/registrar.h>

void FileSelectorPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(FileSelectorService::kServiceName), new FileSelectorService);
}
