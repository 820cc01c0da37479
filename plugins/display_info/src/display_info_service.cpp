/*
 * Builds each description afresh from Qt's current screens, so nothing is cached and a result does
 * not follow later screen changes.
 */
#include "display_info/display_info_service.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

DisplayInfo Describe(const QScreen* screen)
{
    DisplayInfo info;
    info.name = screen->name();
    info.geometry = screen->geometry();
    info.scale = screen->devicePixelRatio();
    // Qt reports geometry in logical pixels, so the scale converts it: 1280x720 at 1.5 gives
    // 1920x1080, and 96 logical dpi becomes 144 below.
    info.pixelSize = screen->geometry().size() * info.scale;
    info.dpi = qRound(screen->logicalDotsPerInch() * info.scale);
    info.primary = screen == QGuiApplication::primaryScreen();
    return info;
}

} // namespace

DisplayInfoService::DisplayInfoService(QObject* parent) : QObject(parent) {}

QList<DisplayInfo> DisplayInfoService::displays() const
{
    QList<DisplayInfo> out;
    for (const QScreen* screen : QGuiApplication::screens())
        out.append(Describe(screen));
    return out;
}

DisplayInfo DisplayInfoService::primaryDisplay() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? Describe(screen) : DisplayInfo{};
}
