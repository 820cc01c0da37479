/*
 * Builds a small SVG for the asked icon, renders it and replaces its black with the wanted colour.
 * The shapes supply only geometry, and one shared frame gives the stroke. Colour is applied to the
 * pixels, so the SVG text does not depend on it.
 */
#include "screens/settings/settings_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace settings {

namespace {

// Outline pictures on a 24 x 24 grid, stroked in black and recoloured when drawn.
QByteArray svg(SettingIcon which)
{
    QByteArray shape;
    switch (which) {
    case SettingIcon::Person:
        shape = R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4 3.6-7 8-7s8 3 8 7"/>)";
        break;
    case SettingIcon::Lock:
        shape = R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)";
        break;
    case SettingIcon::Info:
        shape = R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6"/><path d="M12 7.5v.5"/>)";
        break;
    case SettingIcon::Article:
        shape = R"(<rect x="4" y="3" width="16" height="18" rx="2"/><path d="M8 8h8M8 12h8M8 16h5"/>)";
        break;
    case SettingIcon::Privacy:
        shape = R"(<path d="M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6z"/><path d="M9 12l2 2 4-4"/>)";
        break;
    case SettingIcon::Logout:
        shape = R"(<path d="M10 4H5v16h5"/><path d="M14 8l4 4-4 4"/><path d="M18 12H9"/>)";
        break;
    }
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none")"
           R"( stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
        + shape + "</svg>";
}

} // namespace

QIcon settingIcon(SettingIcon which, const QColor& colour, int size)
{
    QSvgRenderer renderer(svg(which));
    // Twice the asked size leaves detail for dense screens: 24 gives 48 x 48 pixels, and the
    // 2-unit stroke becomes 4 pixels wide.
    QPixmap pixmap(size * 2, size * 2);
    // A new pixmap has undefined content, and the recolouring below relies on its alpha.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    // SourceIn keeps the alpha already drawn and takes the colour from the fill: a half-covered
    // edge pixel stays half transparent, and the empty ground stays empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), colour);
    p.end();
    return QIcon(pixmap);
}

} // namespace settings
