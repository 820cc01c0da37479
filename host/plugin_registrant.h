#pragma once
#include <nimbel/nimbel_windows.h>

// Registers the native plug-ins with the engine, in their fixed order.
void RegisterAllPlugins(NimbelDesktopEngineRef engine);
