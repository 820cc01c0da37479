#pragma once
// What a plug-in built on Qt gets from its registrar:
//
//     extern "C" NIMBEL_PLUGIN_EXPORT void UrlLauncherPluginRegister(NimbelDesktopPluginRegistrarRef ref)
//     {
//         nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(ref);
//         registrar->publish("url_launcher", new UrlLauncherService);
//     }
#include "nimbel/export.h"
#include "nimbel/plugin_registrar.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace nimbel {

class NIMBEL_EXPORT PluginRegistrar {
public:
    static PluginRegistrar* fromRef(NimbelDesktopPluginRegistrarRef ref);
    NimbelDesktopPluginRegistrarRef ref();

    PluginRegistrar(QString plugin_name, QObject* owner, QWidget* view);
    QString pluginName() const { return plugin_name_; }

    // The engine's view; its top-level window is view()->window() once the host
    // has embedded it (after registration).
    QWidget* view() const;

    // Publishes a service in the process-wide registry. The engine takes the
    // service over and deletes it when the engine itself is destroyed.
    void publish(const QString& name, QObject* service);

private:
    QString plugin_name_;
    QPointer<QObject> owner_;
    QPointer<QWidget> view_;
};

} // namespace nimbel
