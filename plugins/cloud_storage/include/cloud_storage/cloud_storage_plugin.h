#pragma once
/* Registration entry point of the cloud storage plug-in. */
#include <nimbel/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

NIMBEL_PLUGIN_EXPORT void CloudStoragePluginRegister(NimbelDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
