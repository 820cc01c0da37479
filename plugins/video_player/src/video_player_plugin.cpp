/*
 * Publishes one video player service under its service name when the plug-in is registered;
 * without a registrar nothing is created.
 */
#include "video_player/video_player_plugin.h"

#include "video_player/video_player_service.h"

#include <nimbel/registrar.h>

void VideoPlayerPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(VideoPlayerService::kServiceName), new VideoPlayerService);
}
