#include "video_surface/video_surface_service.h"

#include <QVideoWidget>

VideoSurfaceService::VideoSurfaceService(QObject* parent) : QObject(parent) {}

QVideoWidget* VideoSurfaceService::createSurface(QWidget* parent)
{
    return new QVideoWidget(parent);
}
