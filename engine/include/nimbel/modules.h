#pragma once
// Libraries of the program that are loaded when a page first needs them (the
// web engine, video, PDF and charts code and the Qt modules they pull in), so
// that starting the program maps none of them.
//
// A module named "velnor_pdf" is the file libvelnor_pdf.so beside the engine
// library. resolve() loads it the first time and gives an entry point of it;
// a module that cannot be loaded gives nullptr and says why, and is tried
// again on the next call. Modules stay loaded until the process ends.
//
//     auto make = reinterpret_cast<PdfModule* (*)()>(
//         nimbel::Modules::resolve("velnor_pdf", "velnorPdfModule", &error));
//     if (!make) { /* show the page's failure text */ }
#include "nimbel/export.h"

#include <QString>
#include <QtGlobal>

namespace nimbel {

class NIMBEL_EXPORT Modules {
public:
    // The entry point `symbol` of module `name`, loading the module when it is
    // not loaded yet (on the calling thread, which must be the UI thread);
    // nullptr with *error set when the module or the symbol is missing.
    static QFunctionPointer resolve(const QString& name, const char* symbol, QString* error = nullptr);

    // The file of module `name`.
    static QString path(const QString& name);

    // Whether module `name` has been loaded by resolve().
    static bool isLoaded(const QString& name);

    // The folder modules are loaded from: the engine library's folder unless
    // set (tests point it at an empty folder to see a module fail to load).
    static QString directory();
    static void setDirectory(const QString& folder);

    // Makes the process-wide OpenGL context that the web engine shares its
    // textures through, if there is none yet. The engine expects it before
    // it is loaded; made here instead of at start-up, no GL driver is loaded
    // until a page with a web view opens.
    static void prepareSharedGlContext();
};

} // namespace nimbel
