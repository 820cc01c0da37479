/*
 * Holds a clamped value in memory and signals only when it changes.
 */
#include "screen_brightness/screen_brightness_service.h"

#include <QtGlobal>

ScreenBrightnessService::ScreenBrightnessService(QObject* parent) : QObject(parent) {}

void ScreenBrightnessService::setBrightness(qreal brightness)
{
    const qreal value = qBound(0.0, brightness, 1.0);
    if (qFuzzyCompare(value, brightness_))
        return;
    // Stored before the signal, so a slot calling brightness() sees the new value:
    // setBrightness(1.5) at 0.4 stores and announces 1.0, and a repeat stays silent.
    brightness_ = value;
    Q_EMIT brightnessChanged(value);
}

void ScreenBrightnessService::reset()
{
    setBrightness(1.0);
}
