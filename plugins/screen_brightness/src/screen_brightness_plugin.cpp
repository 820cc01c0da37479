/*
 * Publishes a parentless ScreenBrightnessService under its kServiceName; each one starts at its
 * default brightness, and a null registrar gets none.
 */
#include "screen_brightness/screen_brightness_plugin.h"

#include "screen_brightness/screen_brightness_service.h"

#include <nimbel/registrar.h>

void ScreenBrightnessPluginRegister(NimbelDesktopPluginRegistrarRef ref)
{
    if (nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref))
        registrar->publish(QString::fromLatin1(ScreenBrightnessService::kServiceName), new ScreenBrightnessService);
}
