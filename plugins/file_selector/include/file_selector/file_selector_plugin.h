#pragma once
/* Registration entry point of the file selector plug-in. */
#include <nimbel/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

NIMBEL_PLUGIN_EXPORT void FileSelectorPluginRegister(NimbelDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
