/*
 * Publishes one video surface service under its service name at registration; a null registrar
 * means nothing is created.
 */
#include "video_surface/video_surface_plugin.h"

#include "video_surface/video_surface_service.h"

#include <nimbel/registrar.h>

void VideoSurfacePluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(VideoSurfaceService::kServiceName), new VideoSurfaceService);
}
