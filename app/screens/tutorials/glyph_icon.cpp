/*
 * Draws a glyph at the application's device pixel ratio, or at 1.0 when no application object
 * exists.
 */
#include "screens/tutorials/glyph_icon.h"

#include "utils/material_icons.h"

#include <QGuiApplication>

QPixmap glyphPixmap(ushort codepoint, const QColor& colour, int size, const QString& fallback)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return drawMaterialGlyph(QChar(codepoint), fallback, colour, size, ratio);
}
