#pragma once
// The default cloud app: the clients of the configured back end, created
// once at start by initializeApp() and then reached from anywhere.
//
//   co_await cloud::initializeApp(cloud::Settings::load());
//   auto user = cloud::auth()->currentUser();
#include "cloud/auth/auth.h"
#include "cloud/core/settings.h"
#include "cloud/firestore/firestore.h"
#include "cloud/storage/storage.h"

namespace cloud {

class App {
public:
    App(Settings settings, std::shared_ptr<Firestore> firestore, std::shared_ptr<Auth> auth,
        std::shared_ptr<Storage> storage);

    const Settings& settings() const { return m_settings; }
    const std::shared_ptr<Firestore>& firestore() const { return m_firestore; }
    const std::shared_ptr<Auth>& auth() const { return m_auth; }
    const std::shared_ptr<Storage>& storage() const { return m_storage; }

private:
    Settings m_settings;
    std::shared_ptr<Firestore> m_firestore;
    std::shared_ptr<Auth> m_auth;
    std::shared_ptr<Storage> m_storage;
};

// Creates the default app for settings.backend ("local", or "cloud": the
// cloud services over REST, see cloud/rest/endpoints.h for the settings it
// needs) and makes it the default, replacing any earlier one.
QCoro::Task<std::shared_ptr<App>> initializeApp(Settings settings);

bool hasDefaultApp();
// The default app and its clients; throw Error("core/no-app") before initializeApp().
std::shared_ptr<App> defaultApp();
std::shared_ptr<Firestore> firestore();
std::shared_ptr<Auth> auth();
std::shared_ptr<Storage> storage();
Settings settings();

// Forgets the default app (its clients close when the last user lets go).
void resetDefaultApp();
// Makes `app` the default (for clients wrapped by tests).
void setDefaultApp(std::shared_ptr<App> app);

} // namespace cloud
