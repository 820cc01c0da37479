#pragma once
// The process-wide registry of native services. Plug-ins publish a QObject
// under a name through their registrar (nimbel/registrar.h); the application
// looks services up by name:
//
//     auto* urls = nimbel::ServiceRegistry::instance().find<UrlLauncherService>("url_launcher");
//     if (!urls) { /* the facility is absent on this system */ }
//
// A facility without a plug-in here (push messages, usage analytics, mobile ads,
// local notifications, background execution) has no service: find returns
// nullptr. The registry does not own the objects; a service that is destroyed
// (its engine went away) is no longer found.
#include "nimbel/export.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace nimbel {

class NIMBEL_EXPORT ServiceRegistry {
public:
    static ServiceRegistry& instance();

    // Publishes service under name; a later publication under the same name replaces it.
    void publish(const QString& name, QObject* service);

    // The live service published under name, or nullptr.
    QObject* find(const QString& name) const;

    // The service under name if it is a T (a QObject class with Q_OBJECT), else nullptr.
    template <typename T>
    T* find(const QString& name) const
    {
        return qobject_cast<T*>(find(name));
    }

    // Names of the live services, sorted.
    QStringList names() const;

private:
    ServiceRegistry() = default;
};

} // namespace nimbel
