/*
 * Gives a plug-in its handle to the engine: the view, and a way to publish services that the
 * engine then owns.
 */
#include "nimbel/registrar.h"

#include "nimbel/services.h"

#include <QWidget>

namespace nimbel {

PluginRegistrar* PluginRegistrar::fromRef(NimbelDesktopPluginRegistrarRef ref)
{
    // The opaque reference is the object's own address, so it is valid only while the registrar
    // lives.
    return reinterpret_cast<PluginRegistrar*>(ref);
}

NimbelDesktopPluginRegistrarRef PluginRegistrar::ref()
{
    return reinterpret_cast<NimbelDesktopPluginRegistrarRef>(this);
}

PluginRegistrar::PluginRegistrar(QString plugin_name, QObject* owner, QWidget* view)
    : plugin_name_(std::move(plugin_name)), owner_(owner), view_(view)
{
}

QWidget* PluginRegistrar::view() const
{
    return view_.data();
}

void PluginRegistrar::publish(const QString& name, QObject* service)
{
    if (!service)
        return;
    // Reparenting ties the service's life to the owner, which deletes its children.
    if (owner_)
        service->setParent(owner_);
    ServiceRegistry::instance().publish(name, service);
}

} // namespace nimbel
