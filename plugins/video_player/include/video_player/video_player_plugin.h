#pragma once
/* Registration entry point of the video player plug-in. */
#include <nimbel/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

NIMBEL_PLUGIN_EXPORT void VideoPlayerPluginRegister(NimbelDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
