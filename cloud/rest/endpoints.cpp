/*
 * Turns the [cloud] settings into service base addresses: required keys and forbidden characters
 * are checked first, then the services get either their public https address or one built from
 * their emulator host. The choice is made service by service, so accounts may go to an emulator
 * while documents stay public. A setting that fails leaves through one helper, which throws
 * core/invalid-settings.
 */
#include "cloud/rest/endpoints.h"

#include "cloud/core/error.h"

#include <QHostAddress>
#include <QUrl>

namespace cloud::rest {
namespace {

[[noreturn]] void invalid(const QString& message)
{
    throw Error(QStringLiteral("core/invalid-settings"), message);
}

// "http://host:port" for a loopback "host:port", else a failure naming the key.
QString emulatorBase(const QString& key, const QString& hostPort)
{
    const QUrl url(QStringLiteral("http://") + hostPort, QUrl::StrictMode);
    const QString host = url.host();
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    // QUrl gives port -1 when none is written, so "localhost" alone fails while "localhost:8080"
    // passes. User info is refused because authority() below would carry it into the address.
    if (!url.isValid() || url.port() <= 0 || !url.path().isEmpty() || !url.userInfo().isEmpty() || !loopback)
        invalid(QStringLiteral("[cloud] %1 must be host:port on this machine (127.0.0.1, ::1 or localhost).").arg(key));
    return QStringLiteral("http://") + url.authority();
}

} // namespace

Endpoints endpointsFor(const Settings& settings)
{
    const CloudOptions& c = settings.cloud;
    // Collected before throwing, so that one failure names all missing keys, such as "apiKey,
    // storageBucket".
    QStringList missing;
    if (c.apiKey.isEmpty())
        missing << QStringLiteral("apiKey");
    if (c.projectId.isEmpty())
        missing << QStringLiteral("projectId");
    if (c.storageBucket.isEmpty())
        missing << QStringLiteral("storageBucket");
    if (!missing.isEmpty())
        invalid(QStringLiteral("The cloud back end needs [cloud] %1.").arg(missing.join(QStringLiteral(", "))));
    if (c.projectId.contains(QLatin1Char('/')) || c.databaseId.contains(QLatin1Char('/'))
        || c.storageBucket.contains(QLatin1Char('/')))
        invalid(QStringLiteral("[cloud] projectId, databaseId and storageBucket must not contain '/'."));

    Endpoints e;
    if (c.authEmulatorHost.isEmpty()) {
        e.identityToolkit = QStringLiteral("https://identitytoolkit.googleapis.com/v1");
        e.secureToken = QStringLiteral("https://securetoken.googleapis.com/v1/token");
    } else {
        // With an emulator the public host name becomes the first path segment after host and
        // port, so one port serves both account services.
        const QString base = emulatorBase(QStringLiteral("authEmulatorHost"), c.authEmulatorHost);
        e.identityToolkit = base + QStringLiteral("/identitytoolkit.googleapis.com/v1");
        e.secureToken = base + QStringLiteral("/securetoken.googleapis.com/v1/token");
    }
    e.firestore = c.firestoreEmulatorHost.isEmpty()
                    ? QStringLiteral("https://firestore.googleapis.com")
                    : emulatorBase(QStringLiteral("firestoreEmulatorHost"), c.firestoreEmulatorHost);
    e.storage = c.storageEmulatorHost.isEmpty()
                  ? QStringLiteral("https://firebasestorage.googleapis.com/v0")
                  : emulatorBase(QStringLiteral("storageEmulatorHost"), c.storageEmulatorHost) + QStringLiteral("/v0");
    return e;
}

} // namespace cloud::rest
