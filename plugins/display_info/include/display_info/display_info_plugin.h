#pragma once
/* Registration entry point of the display info plug-in. */
#include <nimbel/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

NIMBEL_PLUGIN_EXPORT void DisplayInfoPluginRegister(NimbelDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
