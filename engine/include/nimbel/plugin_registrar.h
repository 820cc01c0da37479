#pragma once
/* The registrar that the engine hands to a plug-in's registration entry point.
 * Each plug-in library exports one entry point of the form
 *     void <Name>PluginRegister(NimbelDesktopPluginRegistrarRef registrar);
 * Plug-ins built on Qt reach the engine through nimbel/registrar.h. */
#include "nimbel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NimbelDesktopPluginRegistrar* NimbelDesktopPluginRegistrarRef;

#ifdef __cplusplus
}
#endif
