/*
 * Builds the clients of the chosen back end and keeps them in one process-wide slot that the free
 * functions read. initializeApp() picks the local or the REST clients, wraps them in an App and
 * stores it; firestore(), auth(), storage() and settings() then go through defaultApp(), which
 * throws while the slot is empty. The slot has no lock, so callers must not replace the app on one
 * thread while another reads it.
 */
#include "cloud/app.h"

#include "cloud/auth/local/local_auth.h"
#include "cloud/auth/rest/rest_auth.h"
#include "cloud/firestore/rest/rest_firestore.h"
#include "cloud/rest/endpoints.h"
#include "cloud/storage/rest/rest_storage.h"
#include "cloud/firestore/local/local_firestore.h"
#include "cloud/storage/local/local_storage.h"

namespace cloud {
namespace {

std::shared_ptr<App>& slot()
{
    static std::shared_ptr<App> app;
    return app;
}

// The file service takes the account's token as "Firebase <token>".
class FileServiceAuthorizer : public rest::Authorizer {
public:
    explicit FileServiceAuthorizer(std::shared_ptr<rest::RestAuth> auth) : m_auth(std::move(auth)) {}
    QCoro::Task<QByteArray> authorization(bool refresh) override { return m_auth->idToken(refresh); }

private:
    std::shared_ptr<rest::RestAuth> m_auth;
};

std::shared_ptr<App> cloudApp(Settings settings)
{
    const rest::Endpoints endpoints = rest::endpointsFor(settings);
    // The fallback must be in place before sessionFileFor() takes the directory below; the App
    // then keeps the filled-in value.
    if (settings.projectDir.isEmpty())
        settings.projectDir = Settings::defaultProjectDir();
    // Refers into `settings`, so it must not be read once the return statement has moved them.
    const CloudOptions& c = settings.cloud;
    auto client = std::make_shared<rest::RestClient>(c.apiKey.toUtf8());

    rest::AuthOptions authOptions;
    authOptions.identityToolkit = endpoints.identityToolkit;
    authOptions.secureToken = endpoints.secureToken;
    authOptions.sessionFile = rest::RestAuth::sessionFileFor(settings.projectDir, c.projectId, settings.session);
    // Firestore and the storage authorizer get this same object, so both work from one sign-in
    // state.
    auto auth = std::make_shared<rest::RestAuth>(client, authOptions);

    rest::FirestoreOptions fsOptions;
    fsOptions.baseUrl = endpoints.firestore;
    fsOptions.projectId = c.projectId;
    fsOptions.databaseId = c.databaseId;
    fsOptions.documentPoll = std::chrono::milliseconds(c.documentPollMs);
    fsOptions.queryPoll = std::chrono::milliseconds(c.queryPollMs);
    // Compared exactly: any text other than "poll" and "stream", for example "Poll", gives Auto
    // without an error.
    fsOptions.listen = c.listen == QLatin1String("poll")     ? rest::ListenTransport::Poll
                     : c.listen == QLatin1String("stream") ? rest::ListenTransport::Stream
                                                           : rest::ListenTransport::Auto;
    auto fs = rest::RestFirestore::create(client, auth, fsOptions);

    rest::StorageOptions storageOptions;
    storageOptions.base = endpoints.storage;
    storageOptions.bucket = c.storageBucket;
    auto storage = rest::RestStorage::create(client, std::make_shared<FileServiceAuthorizer>(auth), storageOptions);
    return std::make_shared<App>(std::move(settings), std::move(fs), std::move(auth), std::move(storage));
}

} // namespace

App::App(Settings settings, std::shared_ptr<Firestore> firestore, std::shared_ptr<Auth> auth,
         std::shared_ptr<Storage> storage)
    : m_settings(std::move(settings))
    , m_firestore(std::move(firestore))
    , m_auth(std::move(auth))
    , m_storage(std::move(storage))
{
}

// Nothing in the body suspends, so the slot is already filled when the call returns; an exception
// is held in the task and reaches the caller on co_await.
QCoro::Task<std::shared_ptr<App>> initializeApp(Settings settings)
{
    if (settings.backend == QLatin1String("local")) {
        if (settings.projectDir.isEmpty())
            settings.projectDir = Settings::defaultProjectDir();
        auto fs = local::LocalFirestore::open(settings.projectDir);
        auto auth = std::make_shared<local::LocalAuth>(settings.projectDir, settings.session);
        auto storage = local::LocalStorage::open(settings.projectDir);
        auto app = std::make_shared<App>(std::move(settings), std::move(fs), std::move(auth), std::move(storage));
        // Stored only after all clients are built, so an exception above leaves the earlier
        // default app in place.
        slot() = app;
        co_return app;
    }
    if (settings.backend == QLatin1String("cloud")) {
        auto app = cloudApp(std::move(settings));
        slot() = app;
        co_return app;
    }
    throw Error(QStringLiteral("core/invalid-settings"),
                QStringLiteral("Unknown back end '%1' (expected local or cloud).").arg(settings.backend));
}

bool hasDefaultApp() { return slot() != nullptr; }

std::shared_ptr<App> defaultApp()
{
    if (!slot())
        throw Error(QStringLiteral("core/no-app"), QStringLiteral("No app has been created - call initializeApp()."));
    return slot();
}

// These return copies because the App accessors hand out references, and the pointer from
// defaultApp() is a temporary that ends with the statement.
std::shared_ptr<Firestore> firestore() { return defaultApp()->firestore(); }
std::shared_ptr<Auth> auth() { return defaultApp()->auth(); }
std::shared_ptr<Storage> storage() { return defaultApp()->storage(); }
Settings settings() { return defaultApp()->settings(); }

void resetDefaultApp() { slot().reset(); }
void setDefaultApp(std::shared_ptr<App> app) { slot() = std::move(app); }

} // namespace cloud
