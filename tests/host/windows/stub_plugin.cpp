// A stub plug-in of the Windows check: its registration records itself.
#include <windows.h>

#include PLUGIN_HEADER

#include "stub_trace.h"

void PLUGIN_ENTRY(NimbelDesktopPluginRegistrarRef registrar)
{
    StubTrace("register %s %s", PLUGIN_NAME, registrar ? "registrar" : "none");
}
