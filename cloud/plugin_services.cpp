/*
 * Passes calls on to the free functions of the namespace, keeping no state; initializeApp needs
 * its cloud:: qualifier because the bare name would find the method itself.
 */
#include "cloud/plugin_services.h"

namespace cloud {

QCoro::Task<std::shared_ptr<App>> CoreService::initializeApp(Settings settings)
{
    return cloud::initializeApp(std::move(settings));
}

std::shared_ptr<Firestore> FirestoreService::instance() const
{
    return cloud::firestore();
}

std::shared_ptr<Auth> AuthService::instance() const
{
    return cloud::auth();
}

std::shared_ptr<Storage> StorageService::instance() const
{
    return cloud::storage();
}

} // namespace cloud
