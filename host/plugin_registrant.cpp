/*
 * Connects the plug-ins to one engine: each gets a registrar requested under its own name and is
 * handed it for registration. The caller must pass a valid engine; NimbelWindow::OnCreate checks
 * this first and makes the call before it embeds the view.
 */
#include "plugin_registrant.h"

#include <cloud_auth/cloud_auth_plugin.h>
#include <cloud_core/cloud_core_plugin.h>
#include <cloud_firestore/cloud_firestore_plugin.h>
#include <cloud_storage/cloud_storage_plugin.h>
#include <display_info/display_info_plugin.h>
#include <file_selector/file_selector_plugin.h>
#include <permissions/permissions_plugin.h>
#include <screen_brightness/screen_brightness_plugin.h>
#include <secure_storage/secure_storage_plugin.h>
#include <url_launcher/url_launcher_plugin.h>
#include <video_player/video_player_plugin.h>
#include <video_surface/video_surface_plugin.h>
#include <web_view/web_view_plugin.h>
#include <window_manager/window_manager_plugin.h>

void RegisterAllPlugins(NimbelDesktopEngineRef engine)
{
    // The name selects the registrar: Engine::registrar creates one at the first request and
    // returns the same one afterwards, so two plug-ins must not share a name. Cloud Firestore and
    // Cloud Auth run before Cloud Core, so their registration cannot count on it. If two plug-ins
    // published a service under the same name, the later one would replace the earlier.
    CloudFirestorePluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "CloudFirestorePlugin"));
    FileSelectorPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "FileSelectorPlugin"));
    CloudAuthPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "CloudAuthPlugin"));
    CloudCorePluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "CloudCorePlugin"));
    CloudStoragePluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "CloudStoragePlugin"));
    SecureStoragePluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "SecureStoragePlugin"));
    VideoSurfacePluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "VideoSurfacePlugin"));
    PermissionsPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "PermissionsPlugin"));
    ScreenBrightnessPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "ScreenBrightnessPlugin"));
    DisplayInfoPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "DisplayInfoPlugin"));
    UrlLauncherPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"));
    VideoPlayerPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "VideoPlayerPlugin"));
    WebViewPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "WebViewPlugin"));
    WindowManagerPluginRegister(NimbelDesktopEngineGetPluginRegistrar(engine, "WindowManagerPlugin"));
}
