/*
 * Decides whether a video address may be played: a web address passes on its form alone, while a
 * local file must exist inside the project folder of a local back end.
 */
#include "resources/playable_address.h"

#include "cloud/app.h"

#include <QFileInfo>
#include <QUrl>

bool isPlayableVideoAddress(const QString& address, QString* why)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return true;
    if (url.isValid() && url.isLocalFile()) {
        const cloud::Settings settings = cloud::hasDefaultApp() ? cloud::settings() : cloud::Settings();
        if (settings.backend == QLatin1String("local") && !settings.projectDir.isEmpty()) {
            // Canonical paths have links and .. resolved, and are empty for a missing file, which
            // is thus refused.
            const QString project = QFileInfo(settings.projectDir).canonicalFilePath();
            const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
            // The added slash keeps /data/app2/a.mp4 from passing for a file in /data/app.
            if (!project.isEmpty() && file.startsWith(project + QLatin1Char('/')))
                return true;
        }
    }
    if (why)
        *why = address.isEmpty() ? QStringLiteral("no video address") : QStringLiteral("not a playable address: ") + address;
    return false;
}
