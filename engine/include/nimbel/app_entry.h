#pragma once
// The entry point that the application library (data/app.so) exports. The
// engine loads the library, resolves the entry point and, once the host's
// window and plug-ins are in place, calls it on the UI thread:
//
//     NIMBEL_APP_ENTRY void nimbel_app_main(nimbel::AppContext* context)
//     {
//         auto* layout = new QVBoxLayout(context->root);
//         ...
//     }
//
// An empty entry-point name in the engine's properties selects this default
// symbol; another name selects another exported function of the same type.
// The function may start asynchronous work and return: the engine's event loop
// runs it. Everything the application creates belongs to the root view
// (directly or through its children) and is deleted with it when the window
// closes.
#include "nimbel/export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace nimbel {

class ServiceRegistry;

struct AppContext {
    QWidget* root = nullptr;                // the view to fill; it fills the window's client area
    QStringList arguments;                  // the command-line arguments after the program name (UTF-8)
    QString assetsPath;                     // the project's assets folder
    ServiceRegistry* services = nullptr;    // the native services the plug-ins published
};

} // namespace nimbel

extern "C" {
typedef void (*NimbelAppEntryFunction)(nimbel::AppContext* context);
}

#define NIMBEL_APP_ENTRY_DEFAULT_SYMBOL "nimbel_app_main"
#define NIMBEL_APP_ENTRY extern "C" NIMBEL_EXPORT_APP
#if defined(_WIN32)
#define NIMBEL_EXPORT_APP __declspec(dllexport)
#else
#define NIMBEL_EXPORT_APP __attribute__((visibility("default")))
#endif
