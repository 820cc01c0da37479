/*
 * Passes surface requests on to VideoPlayer, so both plug-ins use the same module.
 */
#include "video_surface/video_surface_service.h"

#include <video_player/video_player_service.h>

VideoSurfaceService::VideoSurfaceService(QObject* parent) : QObject(parent) {}

QVideoWidget* VideoSurfaceService::createSurface(QWidget* parent)
{
    return VideoPlayer::createSurface(parent);
}
