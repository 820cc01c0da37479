#pragma once
// The service objects that the four cloud plug-ins publish in the engine's
// registry, so that the application reaches the cloud project through the
// plug-ins: the project's initialisation, and the default app's document store,
// accounts and file storage.
#include "cloud/app.h"

#include <QObject>

namespace cloud {

inline constexpr char kCoreServiceName[] = "cloud_core";
inline constexpr char kFirestoreServiceName[] = "cloud_firestore";
inline constexpr char kAuthServiceName[] = "cloud_auth";
inline constexpr char kStorageServiceName[] = "cloud_storage";

class CoreService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Initialises the default app for the settings' back end (see initializeApp).
    QCoro::Task<std::shared_ptr<App>> initializeApp(Settings settings);
};

class FirestoreService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::shared_ptr<Firestore> instance() const;   // throws core/no-app before initialisation
};

class AuthService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::shared_ptr<Auth> instance() const;
};

class StorageService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::shared_ptr<Storage> instance() const;
};

} // namespace cloud
