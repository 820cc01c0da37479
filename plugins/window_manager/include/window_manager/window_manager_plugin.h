#pragma once
/* Registration entry point of the window manager plug-in. */
#include <nimbel/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

NIMBEL_PLUGIN_EXPORT void WindowManagerPluginRegister(NimbelDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
