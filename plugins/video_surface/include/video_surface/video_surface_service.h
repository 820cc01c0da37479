#pragma once
// A second kind of video surface: a widget a media player draws into.
#include <QObject>

class QVideoWidget;
class QWidget;

class VideoSurfaceService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "video_surface";

    explicit VideoSurfaceService(QObject* parent = nullptr);

    // A new surface, a child of parent (the video module is loaded with the
    // first one; nullptr when it cannot be loaded).
    QVideoWidget* createSurface(QWidget* parent);
};
