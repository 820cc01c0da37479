#pragma once
/* The engine's C embedding interface, as the host program calls it. On Windows
 * it is the engine DLL's; on Linux the engine implements it on Qt and the window
 * handles are those of the Windows API stand-in. */
#include <windows.h>

#include <stdbool.h>
#include <stddef.h>

#include "nimbel/export.h"
#include "nimbel/plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NimbelDesktopEngineState* NimbelDesktopEngineRef;
typedef struct NimbelDesktopViewControllerState* NimbelDesktopViewControllerRef;
typedef struct NimbelDesktopViewState* NimbelDesktopViewRef;

/* What the engine runs. Paths are wide texts; a relative path is taken from the
 * program's own folder, never from the current directory. The ICU data file may
 * be absent. An empty (or null) entry point selects the application library's
 * default entry point; the arguments are UTF-8 texts (no array when argc is 0). */
typedef struct {
    const wchar_t* assets_path;
    const wchar_t* icu_data_path;
    const wchar_t* app_library_path;
    const char* entry_point;
    int entry_point_argc;
    const char** entry_point_argv;
} NimbelDesktopEngineProperties;

typedef void (*NimbelDesktopVoidCallback)(void* user_data);

/* Loads the application library and resolves its entry point; null on failure. */
NIMBEL_EXPORT NimbelDesktopEngineRef NimbelDesktopEngineCreate(const NimbelDesktopEngineProperties* properties);

/* Destroys an engine that no view controller took over. */
NIMBEL_EXPORT bool NimbelDesktopEngineDestroy(NimbelDesktopEngineRef engine);

/* Creates the view (a child window of width x height physical pixels) over the
 * engine and starts the application in it; the controller takes over the engine.
 * Null on failure (the engine is then still the caller's). */
NIMBEL_EXPORT NimbelDesktopViewControllerRef NimbelDesktopViewControllerCreate(int width, int height,
                                                                                NimbelDesktopEngineRef engine);

/* Destroys the view, the application's widgets and the engine. */
NIMBEL_EXPORT void NimbelDesktopViewControllerDestroy(NimbelDesktopViewControllerRef controller);

NIMBEL_EXPORT NimbelDesktopEngineRef NimbelDesktopViewControllerGetEngine(NimbelDesktopViewControllerRef controller);
NIMBEL_EXPORT NimbelDesktopViewRef NimbelDesktopViewControllerGetView(NimbelDesktopViewControllerRef controller);
NIMBEL_EXPORT HWND NimbelDesktopViewGetHWND(NimbelDesktopViewRef view);

/* Asks for a new frame (drawn offscreen while the window is hidden). */
NIMBEL_EXPORT void NimbelDesktopViewControllerForceRedraw(NimbelDesktopViewControllerRef controller);

/* Offers a message of the top-level window to the engine; true when it consumed
 * the message, *result then holding the answer. */
NIMBEL_EXPORT bool NimbelDesktopViewControllerHandleTopLevelWindowProc(NimbelDesktopViewControllerRef controller,
                                                                       HWND window, UINT message, WPARAM wparam,
                                                                       LPARAM lparam, LRESULT* result);

/* The registrar of the named plug-in (one per name and engine). */
NIMBEL_EXPORT NimbelDesktopPluginRegistrarRef NimbelDesktopEngineGetPluginRegistrar(NimbelDesktopEngineRef engine,
                                                                                    const char* plugin_name);

/* Calls callback(user_data) once, after the next frame has been drawn. */
NIMBEL_EXPORT void NimbelDesktopEngineSetNextFrameCallback(NimbelDesktopEngineRef engine,
                                                           NimbelDesktopVoidCallback callback, void* user_data);

/* The system's fonts changed: the application's text is laid out anew. */
NIMBEL_EXPORT void NimbelDesktopEngineReloadSystemFonts(NimbelDesktopEngineRef engine);

/* The monitor's density in dots per inch (96 is a scale of 1). */
NIMBEL_EXPORT UINT NimbelDesktopGetDpiForMonitor(HMONITOR monitor);

/* The standard streams were reopened (a new console): the engine's output follows. */
NIMBEL_EXPORT void NimbelDesktopResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
