#pragma once
// The parts of the program that are loaded when a page first needs them: the
// PDF viewer (libvelnor_pdf) and the charts (libvelnor_charts) here, the web
// view and video through their plug-ins. Each module has one entry point that
// gives its interface; see nimbel/modules.h for where modules are found.
#include <nimbel/modules.h>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace on_demand {

// The interface T of module `name`, made by its entry point `entry` (a
// function taking nothing and returning T*) at the first call and kept; nullptr
// with *error set when the module cannot be loaded.
template <typename T>
T* load(const QString& name, const char* entry, QString* error = nullptr)
{
    static T* loaded = nullptr;
    if (!loaded) {
        using Make = T* (*)();
        if (auto make = reinterpret_cast<Make>(nimbel::Modules::resolve(name, entry, error)))
            loaded = make();
    }
    return loaded;
}

// Ends once `page` has been drawn on the screen (or after a short while when
// it is not shown), so that its progress indicator is seen while a module
// loads on the UI thread. Ends at once when `module` is loaded already. When
// the page goes away first, the wait ends as the page is destroyed, without
// the event loop: the code after it finds its guards on the page (and on what
// the page held) null and must stop there.
QCoro::Task<> untilDrawn(QPointer<QWidget> page, QString module);

} // namespace on_demand
