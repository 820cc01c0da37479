/*
 * Turns folder and file names into percent-encoded zone paths and back, and picks the storage back
 * end from the settings. Names are checked on the way out in objectPath() and again on the way in,
 * when removeByPublicAddress() cuts the base off an address and passes the rest through
 * segmentsOf(). The back end's remove() therefore receives decoded segments that have passed those
 * checks.
 */
#include "cloud/cdn/cdn_storage.h"

#include "cloud/cdn/http_cdn_storage.h"
#include "cloud/cdn/local_cdn_storage.h"
#include "cloud/core/error.h"

#include <QRegularExpression>
#include <QUrl>

namespace cloud::cdn {
namespace {

Error invalidName(const QString& what) { return Error(QStringLiteral("cdn/invalid-name"), what); }

bool isDotSegment(const QString& segment)
{
    return segment == QLatin1String(".") || segment == QLatin1String("..");
}

// `whole` only serves the message, so that the error shows the full folder and not just the bad
// part. '/' is not tested here; callers split on it or refuse it first.
void checkSegment(const QString& segment, const QString& whole)
{
    if (segment.isEmpty() || isDotSegment(segment) || segment.contains(QLatin1Char('\\')) || segment.contains(QChar(0)))
        throw invalidName(QStringLiteral("Invalid CDN path '%1'.").arg(whole));
}

QString encoded(const QString& segment) { return QString::fromLatin1(QUrl::toPercentEncoding(segment)); }

// Stands in when no zone is set up, so opening storage succeeds and the error comes on first use.
// Public addresses still work, as they need only the base.
class UnconfiguredCdnStorage : public CdnStorage {
public:
    explicit UnconfiguredCdnStorage(const QString& publicBaseUrl) : CdnStorage(publicBaseUrl) {}

    QString storageAddress(const QString& folder, const QString& fileName) const override
    {
        // Called for its check alone: a bad name is reported as such before the missing
        // configuration.
        objectPath(folder, fileName);
        throw notConfigured();
    }
    QCoro::Task<PutResult> put(QString, QString, QString, ProgressCallback) override
    {
        throw notConfigured();
        // Never reached, but the co_return makes this a coroutine, so the error is thrown when the
        // task is awaited and not at the call.
        co_return PutResult();
    }

protected:
    QCoro::Task<> remove(QStringList) override
    {
        throw notConfigured();
        co_return;
    }

private:
    static Error notConfigured()
    {
        return Error(QStringLiteral("cdn/not-configured"),
                     QStringLiteral("The CDN storage zone is not configured (cdn/storageHost, cdn/zoneName, cdn/accessKey)."));
    }
};

} // namespace

CdnStorage::CdnStorage(QString publicBaseUrl) : m_publicBaseUrl(std::move(publicBaseUrl))
{
    // The closing '/' lets addresses be joined and compared by plain prefix. An empty base stays
    // empty, which isPublicAddress() takes as "no address matches".
    if (!m_publicBaseUrl.isEmpty() && !m_publicBaseUrl.endsWith(QLatin1Char('/')))
        m_publicBaseUrl += QLatin1Char('/');
}

// Extra slashes in the folder are dropped: "/comments//my images/" with "a.png" gives
// "comments/my%20images/a.png". An empty folder gives just the file name.
QString CdnStorage::objectPath(const QString& folder, const QString& fileName)
{
    if (fileName.contains(QLatin1Char('/')))
        throw invalidName(QStringLiteral("A CDN file name cannot hold '/': '%1'.").arg(fileName));
    checkSegment(fileName, fileName);
    QStringList parts;
    for (const QString& segment : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        checkSegment(segment, folder);
        parts << encoded(segment);
    }
    parts << encoded(fileName);
    return parts.join(QLatin1Char('/'));
}

QStringList CdnStorage::segmentsOf(const QString& encodedPath)
{
    QStringList segments;
    // Split before decoding, so an encoded slash stays inside its segment and is refused: "a%2Fb"
    // fails, and so does "a/%2E%2E/b". Empty parts are kept here, so "a//b" fails too.
    for (const QString& part : encodedPath.split(QLatin1Char('/'))) {
        const QString segment = QUrl::fromPercentEncoding(part.toUtf8());
        if (segment.isEmpty() || isDotSegment(segment) || segment.contains(QLatin1Char('/'))
            || segment.contains(QLatin1Char('\\')) || segment.contains(QChar(0)))
            throw Error(QStringLiteral("cdn/invalid-url"),
                        QStringLiteral("'%1' is not a file address of the CDN zone.").arg(encodedPath));
        segments << segment;
    }
    return segments;
}

QString CdnStorage::publicAddress(const QString& folder, const QString& fileName) const
{
    return m_publicBaseUrl + objectPath(folder, fileName);
}

bool CdnStorage::isPublicAddress(const QString& address) const
{
    // The base alone is not a file, hence the size test. As the base ends in '/', a base ending in
    // "zone/" does not match an address under "zone2/".
    return !m_publicBaseUrl.isEmpty() && address.size() > m_publicBaseUrl.size() && address.startsWith(m_publicBaseUrl);
}

QCoro::Task<> CdnStorage::removeByPublicAddress(QString publicAddress)
{
    if (!isPublicAddress(publicAddress))
        throw Error(QStringLiteral("cdn/invalid-url"),
                    QStringLiteral("'%1' is not a file address of the CDN zone.").arg(publicAddress));
    QString path = publicAddress.mid(m_publicBaseUrl.size());
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    // Cut before decoding, so an encoded "%3F" in a file name survives while "a/b.png?v=2" becomes
    // "a/b.png".
    const qsizetype end = path.indexOf(queryOrFragment);
    if (end >= 0)
        path.truncate(end);
    const QStringList segments = segmentsOf(path);
    co_await remove(segments);
}

std::shared_ptr<CdnStorage> openCdnStorage(const Settings& settings)
{
    const CdnSettings& cdn = settings.cdn;
    // Complete zone settings win even when the backend is "local"; one missing value is enough to
    // fall through.
    if (!cdn.storageHost.isEmpty() && !cdn.zoneName.isEmpty() && !cdn.accessKey.isEmpty())
        return std::make_shared<HttpCdnStorage>(cdn.storageHost, cdn.zoneName, cdn.accessKey, cdn.publicBaseUrl);
    if (settings.backend == QLatin1String("local")) {
        const QString project = settings.projectDir.isEmpty() ? Settings::defaultProjectDir() : settings.projectDir;
        return std::make_shared<LocalCdnStorage>(project, cdn.zoneName, cdn.publicBaseUrl);
    }
    return std::make_shared<UnconfiguredCdnStorage>(cdn.publicBaseUrl);
}

} // namespace cloud::cdn
