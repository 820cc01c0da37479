/*
 * Builds the light and the dark colour theme and hands out one shared, read-only object for each.
 * makeDark and makeLight fill the same set of fields, so a role added to one needs a value in the
 * other too. The public functions run their builder once, on the first call, and return a
 * reference to that same object from then on.
 */
#include "utils/app_themes.h"

namespace {

QColor rgb(QRgb value)
{
    // The top byte of the number, where a QRgb holds its alpha, is ignored: 0x2196F3 gives red 33,
    // green 150, blue 243, fully opaque.
    return QColor::fromRgb(value);
}

toolkit::Theme makeDark()
{
    toolkit::Theme t;
    t.dark = true;
    t.primary = rgb(0x2196F3);
    t.hint = rgb(0x636363);
    t.background = rgb(0x121212);
    t.bodyLarge = rgb(0xE0E0E0);
    t.bodyMedium = rgb(0xA0A0A0);
    t.bodySmall = rgb(0x2C2C2C);
    t.schemePrimary = rgb(0x686868);
    t.onPrimary = rgb(0x242424);
    t.secondary = rgb(0x6B6B6B);
    t.onSecondary = rgb(0xF3F3F3);
    t.secondaryContainer = rgb(0x25292F);
    t.error = rgb(0xFF0000);
    t.onError = rgb(0xFFFFFF);
    t.surface = rgb(0x3F3F3F);
    t.onSurface = rgb(0xFFFFFF);
    t.schemeBackground = rgb(0x16181F);
    t.onBackground = rgb(0xFFFFFF);
    return t;
}

toolkit::Theme makeLight()
{
    toolkit::Theme t;
    t.dark = false;
    t.primary = rgb(0x007BFF);
    t.hint = rgb(0x696969);
    t.background = rgb(0xFAFAFA);
    t.bodyLarge = rgb(0x333333);
    t.bodyMedium = rgb(0x666666);
    t.bodySmall = rgb(0xB8B8B8);
    t.schemePrimary = rgb(0xFFFFFF);
    t.onPrimary = rgb(0x242424);
    t.secondary = rgb(0x6B6B6B);
    t.onSecondary = rgb(0x131313);
    t.secondaryContainer = rgb(0xEDEEF1);
    t.error = rgb(0xFF0000);
    t.onError = rgb(0xFFFFFF);
    t.surface = rgb(0xE7E7E7);
    t.onSurface = rgb(0x000000);
    t.schemeBackground = rgb(0xFAFAFA);
    t.onBackground = rgb(0x000000);
    return t;
}

} // namespace

const toolkit::Theme& AppThemes::lightTheme()
{
    static const toolkit::Theme theme = makeLight();
    return theme;
}

const toolkit::Theme& AppThemes::darkTheme()
{
    static const toolkit::Theme theme = makeDark();
    return theme;
}
