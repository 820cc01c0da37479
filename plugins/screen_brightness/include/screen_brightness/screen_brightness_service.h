#pragma once
// The brightness the application asks of the screen, from 0 to 1. A desktop
// monitor's own brightness is not the program's to change: the value is kept
// for the application while it runs, and 1 means the system's brightness.
#include <QObject>

class ScreenBrightnessService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "screen_brightness";

    explicit ScreenBrightnessService(QObject* parent = nullptr);

    qreal brightness() const { return brightness_; }
    // Clamped to [0, 1].
    void setBrightness(qreal brightness);
    void reset();

Q_SIGNALS:
    void brightnessChanged(qreal brightness);

private:
    qreal brightness_ = 1.0;
};
