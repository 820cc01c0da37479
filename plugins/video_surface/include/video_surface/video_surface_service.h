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

    // A new surface, a child of parent.
    QVideoWidget* createSurface(QWidget* parent);
};
