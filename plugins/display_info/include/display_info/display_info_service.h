#pragma once
// The screens of this machine and their sizes.
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

struct DisplayInfo {
    QString name;
    QRect geometry;       // logical pixels, in the desktop's coordinates
    QSize pixelSize;      // physical pixels
    int dpi = 96;         // 96 times the scale
    qreal scale = 1.0;
    bool primary = false;
};

class DisplayInfoService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "display_info";

    explicit DisplayInfoService(QObject* parent = nullptr);

    QList<DisplayInfo> displays() const;
    // The primary screen, or an empty description when there is no screen.
    DisplayInfo primaryDisplay() const;
};
