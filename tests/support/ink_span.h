#pragma once
// Where a widget's drawing actually lands: the horizontal extent of the pixels
// of an area that differ from the background, for checks of alignment and
// direction that look at the picture rather than at the settings behind it.
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace testing_support {

// The first and last columns (logical pixels, relative to `area`'s left edge)
// of `area` in `image` that hold a pixel differing from `background` by more
// than `tolerance` in some channel; nothing when the area is blank.
inline std::optional<std::pair<int, int>> inkColumns(const QImage& image, const QRect& area, const QColor& background,
                                                     int tolerance = 60)
{
    const qreal scale = image.devicePixelRatio();
    const QRect pixels(area.topLeft() * scale, area.size() * scale);
    int first = -1, last = -1;
    for (int x = pixels.left(); x <= pixels.right(); ++x)
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            if (!image.valid(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                          std::abs(c.blue() - background.blue())})
                > tolerance) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    if (first < 0)
        return std::nullopt;
    return std::pair{int((first - pixels.left()) / scale), int((last - pixels.left()) / scale)};
}

// The same for `part`, drawn as `holder` draws it, against the colour of
// `holder`'s pixel at `backgroundAt` (holder coordinates).
inline std::optional<std::pair<int, int>> inkColumnsOf(QWidget* holder, QWidget* part, QPoint backgroundAt,
                                                       int tolerance = 60)
{
    const QImage image = holder->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QColor background = image.pixelColor(backgroundAt * scale);
    return inkColumns(image, QRect(part->mapTo(holder, QPoint(0, 0)), part->size()), background, tolerance);
}

} // namespace testing_support
