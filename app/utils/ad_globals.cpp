// The process-wide advertising values declared in global_variables.h.
#include "utils/global_variables.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "cloud/core/error.h"
#include "resources/ad_manager.h"

#include <QPointer>

bool squareAdAvailable = false;
bool sidebarAdAvailable = false;
bool webBannerAdAvailable = false;
bool videoAdAvailable = false;

namespace {

// The manager belongs to one pair of Auth object and uid. The QPointer turns null when that Auth
// object is destroyed, so a stale one is never dereferenced.
struct AdSession {
    std::shared_ptr<AdManager> manager;
    QPointer<cloud::Auth> auth;
    QString accountUid;
    QMetaObject::Connection watch;
};

AdSession& adSession()
{
    static AdSession s;
    return s;
}

} // namespace

void resetAdManager()
{
    AdSession& s = adSession();
    QObject::disconnect(s.watch);
    s.watch = {};
    // Callers may still hold the pointer adManager gave them, so dropping this reference need not
    // destroy the manager; it is told to retire first.
    if (s.manager)
        s.manager->retire();
    s.manager.reset();
    s.auth = nullptr;
    s.accountUid.clear();
    cachedAds.clear();
    squareAdAvailable = false;
    sidebarAdAvailable = false;
    webBannerAdAvailable = false;
    videoAdAvailable = false;
}

std::shared_ptr<AdManager> adManager()
{
    const std::shared_ptr<cloud::Auth> auth = cloud::auth();
    const auto user = auth->currentUser();
    AdSession& s = adSession();
    if (!user) {
        // Clears the former account's cached ads and flags before the error reaches the caller.
        if (s.manager)
            resetAdManager();
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    }
    // The same uid on another Auth object also gets a new manager, because the watch is tied to
    // the old object.
    if (s.manager && (s.auth != auth.get() || s.accountUid != user->uid))
        resetAdManager();
    if (!s.manager) {
        s.manager = AdManager::create(cloud::firestore(), user->uid);
        s.auth = auth.get();
        s.accountUid = user->uid;
        // Any sign-in or sign-out ends this account's manager.
        s.watch = QObject::connect(auth.get(), &cloud::Auth::authStateChanged, [] {
            AdSession& session = adSession();
            // A signal that leaves the same uid signed in changes nothing; a vanished Auth object
            // counts as signed out.
            const auto current = session.auth ? session.auth->currentUser() : std::nullopt;
            if (!current || current->uid != session.accountUid)
                resetAdManager();
        });
    }
    return s.manager;
}
