#include "cloud/app.h"

#include "cloud/auth/local/local_auth.h"
#include "cloud/firestore/local/local_firestore.h"
#include "cloud/storage/local/local_storage.h"

namespace cloud {
namespace {

std::shared_ptr<App>& slot()
{
    static std::shared_ptr<App> app;
    return app;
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

QCoro::Task<std::shared_ptr<App>> initializeApp(Settings settings)
{
    if (settings.backend == QLatin1String("local")) {
        if (settings.projectDir.isEmpty())
            settings.projectDir = Settings::defaultProjectDir();
        auto fs = local::LocalFirestore::open(settings.projectDir);
        auto auth = std::make_shared<local::LocalAuth>(settings.projectDir, settings.session);
        auto storage = local::LocalStorage::open(settings.projectDir);
        auto app = std::make_shared<App>(std::move(settings), std::move(fs), std::move(auth), std::move(storage));
        slot() = app;
        co_return app;
    }
    if (settings.backend == QLatin1String("cloud"))
        throw Error(QStringLiteral("core/not-supported"),
                    QStringLiteral("The cloud back end is not available in this build; set [backend] kind=local."));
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

std::shared_ptr<Firestore> firestore() { return defaultApp()->firestore(); }
std::shared_ptr<Auth> auth() { return defaultApp()->auth(); }
std::shared_ptr<Storage> storage() { return defaultApp()->storage(); }
Settings settings() { return defaultApp()->settings(); }

void resetDefaultApp() { slot().reset(); }
void setDefaultApp(std::shared_ptr<App> app) { slot() = std::move(app); }

} // namespace cloud
