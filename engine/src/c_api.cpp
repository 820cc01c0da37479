// The C embedding interface over the Qt engine.
#include "engine.h"

#include <winapi/bridge.h>
#include <winapi/trace.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <iostream>

// Turns the C handles of the embedding interface into calls on the Qt engine. An engine handle is
// the Engine pointer itself under another type, while controller and view handles point to the two
// structs below. The host creates an engine first and then a controller over it; from then on the
// controller owns the engine, and destroying the controller ends both. Several of the calls also
// leave a record in the trace.
struct NimbelDesktopViewState {
    HWND window = nullptr;
};

// Owns the engine and holds the view by value, so a view handle points into this object and dies
// with it.
struct NimbelDesktopViewControllerState {
    std::unique_ptr<nimbel::detail::Engine> engine;
    NimbelDesktopViewState view;
};

namespace {

using nimbel::detail::Engine;

// The cast must mirror RefOf exactly; a null handle stays null, which callers test for.
Engine* EngineOf(NimbelDesktopEngineRef ref)
{
    return reinterpret_cast<Engine*>(ref);
}

NimbelDesktopEngineRef RefOf(Engine* engine)
{
    return reinterpret_cast<NimbelDesktopEngineRef>(engine);
}

// Paths come in Windows form; a relative one is taken from the program's folder,
// so that the program finds its data wherever it is started from.
QString ResolvePath(const wchar_t* path)
{
    // With the program in /opt/app, "data\app.so" becomes "data/app.so" and then
    // "/opt/app/data/app.so"; an absolute path keeps its place.
    const QString text = winapi::ToQString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty path must stay empty, or it would resolve to the program's folder itself.
    if (text.isEmpty())
        return {};
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(text));
}

// Hex keeps an argument with spaces as one word of the trace line, and "-" keeps an empty one
// visible.
std::string HexOf(const QByteArray& bytes)
{
    return bytes.isEmpty() ? std::string("-") : bytes.toHex().toStdString();
}

} // namespace

extern "C" {

NimbelDesktopEngineRef NimbelDesktopEngineCreate(const NimbelDesktopEngineProperties* properties)
{
    // The application object must exist already, because ResolvePath asks it for the program's
    // folder.
    if (!properties || !QCoreApplication::instance())
        return nullptr;
    nimbel::detail::Project project;
    project.assets_path = ResolvePath(properties->assets_path);
    project.icu_data_path = ResolvePath(properties->icu_data_path);
    project.app_library_path = ResolvePath(properties->app_library_path);
    project.entry_point = QString::fromUtf8(properties->entry_point ? properties->entry_point : "");
    // The count comes first, then one word per argument: "a" and an empty text give "2 61 -".
    std::string traced = std::to_string(properties->entry_point_argc);
    for (int i = 0; i < properties->entry_point_argc; ++i) {
        // A null array or entry becomes an empty argument, so the number and positions of the
        // arguments hold.
        const QByteArray arg(properties->entry_point_argv && properties->entry_point_argv[i]
                                 ? properties->entry_point_argv[i]
                                 : "");
        project.arguments.append(QString::fromUtf8(arg));
        traced += " " + HexOf(arg);
    }
    winapi::trace::Record("NimbelDesktopEngineCreate", traced);
    // Ownership passes to the caller, until a controller takes the engine over or
    // NimbelDesktopEngineDestroy deletes it.
    return RefOf(Engine::create(project).release());
}

bool NimbelDesktopEngineDestroy(NimbelDesktopEngineRef engine)
{
    // Deleting null does nothing; an engine held by a controller must not come here, as the
    // controller deletes it too.
    delete EngineOf(engine);
    return true;
}

NimbelDesktopViewControllerRef NimbelDesktopViewControllerCreate(int width, int height,
                                                                 NimbelDesktopEngineRef engine_ref)
{
    winapi::trace::Record("NimbelDesktopViewControllerCreate", std::to_string(width) + " " + std::to_string(height));
    Engine* engine = EngineOf(engine_ref);
    // Returns before a controller exists, so the caller still owns the engine.
    if (!engine || !engine->createView(width, height))
        return nullptr;
    auto* controller = new NimbelDesktopViewControllerState;
    controller->engine.reset(engine);
    controller->view.window = engine->viewHandle();
    return controller;
}

void NimbelDesktopViewControllerDestroy(NimbelDesktopViewControllerRef controller)
{
    winapi::trace::Record("NimbelDesktopViewControllerDestroy");
    // The engine goes too, so engine and view handles taken from this controller are invalid
    // afterwards.
    delete controller;
}

NimbelDesktopEngineRef NimbelDesktopViewControllerGetEngine(NimbelDesktopViewControllerRef controller)
{
    // The handle is only lent: the controller keeps ownership.
    return controller ? RefOf(controller->engine.get()) : nullptr;
}

NimbelDesktopViewRef NimbelDesktopViewControllerGetView(NimbelDesktopViewControllerRef controller)
{
    return controller && controller->view.window ? &controller->view : nullptr;
}

HWND NimbelDesktopViewGetHWND(NimbelDesktopViewRef view)
{
    return view ? view->window : nullptr;
}

void NimbelDesktopViewControllerForceRedraw(NimbelDesktopViewControllerRef controller)
{
    if (controller && controller->engine)
        controller->engine->scheduleFrame();
}

bool NimbelDesktopViewControllerHandleTopLevelWindowProc(NimbelDesktopViewControllerRef, HWND, UINT, WPARAM,
                                                         LPARAM, LRESULT*)
{
    // No message is consumed and the result is left unwritten, so the caller must not read it.
    return false;
}

NimbelDesktopPluginRegistrarRef NimbelDesktopEngineGetPluginRegistrar(NimbelDesktopEngineRef engine,
                                                                      const char* plugin_name)
{
    winapi::trace::Record("NimbelDesktopEngineGetPluginRegistrar", plugin_name ? plugin_name : "");
    if (!engine || !plugin_name)
        return nullptr;
    return EngineOf(engine)->registrar(QString::fromUtf8(plugin_name))->ref();
}

void NimbelDesktopEngineSetNextFrameCallback(NimbelDesktopEngineRef engine, NimbelDesktopVoidCallback callback,
                                             void* user_data)
{
    if (engine)
        EngineOf(engine)->setNextFrameCallback(callback, user_data);
}

void NimbelDesktopEngineReloadSystemFonts(NimbelDesktopEngineRef engine)
{
    if (engine)
        EngineOf(engine)->reloadSystemFonts();
}

UINT NimbelDesktopGetDpiForMonitor(HMONITOR monitor)
{
    return UINT(winapi::DpiOf(winapi::ScreenOf(monitor)));
}

void NimbelDesktopResyncOutputStreams(void)
{
    winapi::trace::Record("NimbelDesktopResyncOutputStreams");
    std::fflush(stdout);
    std::fflush(stderr);
    for (std::ostream* stream : {&std::cout, &std::cerr, &std::clog}) {
        // A stream that failed earlier would ignore the flush and later output, so its error state
        // is cleared first.
        stream->clear();
        stream->flush();
    }
}

} // extern "C"
