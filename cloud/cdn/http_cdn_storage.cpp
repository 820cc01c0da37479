/*
 * Stores and deletes zone files over HTTP, with the zone's access key in a header. Both requests
 * use the same address shape of base, encoded zone name and encoded path, but they treat a bad
 * status differently: put() returns it, remove() throws.
 */
#include "cloud/cdn/http_cdn_storage.h"

#include "cloud/core/error.h"
#include "common/http.h"

#include <QUrl>

namespace cloud::cdn {
namespace {

QString storageBase(const QString& host)
{
    QString base = host.trimmed();
    if (!base.startsWith(QLatin1String("https://")) && !base.startsWith(QLatin1String("http://")))
        base = QStringLiteral("https://") + base;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

HttpCdnStorage::HttpCdnStorage(const QString& storageHost, QString zoneName, QString accessKey,
                               const QString& publicBaseUrl)
    : CdnStorage(publicBaseUrl)
    , m_base(storageBase(storageHost))
    , m_zoneName(std::move(zoneName))
    , m_accessKey(std::move(accessKey))
{
}

QString HttpCdnStorage::storageAddress(const QString& folder, const QString& fileName) const
{
    return m_base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(m_zoneName)) + QLatin1Char('/')
        + objectPath(folder, fileName);
}

QCoro::Task<PutResult> HttpCdnStorage::put(QString localFile, QString folder, QString fileName,
                                           ProgressCallback onProgress)
{
    // Built first, so a bad name throws before any request is sent.
    const QString address = storageAddress(folder, fileName);
    velnor::http::Request request;
    request.method = "PUT";
    // The address is already percent-encoded; strict parsing takes it as it stands instead of
    // trying to repair it.
    request.url = QUrl(address, QUrl::StrictMode);
    request.headers = {{"AccessKey", m_accessKey.toUtf8()}, {"Content-Type", "application/octet-stream"}};
    request.bodyFile = localFile;
    request.timeout = m_timeout;
    request.onUploadProgress = std::move(onProgress);
    const velnor::http::Response answer = co_await velnor::http::send(std::move(request));
    PutResult result;
    // Any status is passed on without an exception, so the caller has to check it. From here on
    // only locals are used, not members.
    result.status = answer.status;
    result.storageAddress = address;
    result.body = answer.body;
    co_return result;
}

// The segments arrive decoded, so each is encoded again; joining them raw would let a '?' or '#'
// in a name cut the path short.
QCoro::Task<> HttpCdnStorage::remove(QStringList segments)
{
    QStringList encoded;
    for (const QString& s : segments)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(s));
    const QString address = m_base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(m_zoneName))
        + QLatin1Char('/') + encoded.join(QLatin1Char('/'));
    velnor::http::Request request;
    request.method = "DELETE";
    request.url = QUrl(address, QUrl::StrictMode);
    request.headers = {{"AccessKey", m_accessKey.toUtf8()}};
    request.timeout = m_timeout;
    const velnor::http::Response answer = co_await velnor::http::send(std::move(request));
    // Tested before the range below, which would otherwise report a missing file as a general
    // failure.
    if (answer.status == 404)
        throw Error(QStringLiteral("cdn/object-not-found"),
                    QStringLiteral("No CDN file at '%1'.").arg(segments.join(QLatin1Char('/'))));
    // Any 2xx status counts as deleted.
    if (answer.status < 200 || answer.status > 299)
        throw Error(QStringLiteral("cdn/delete-failed"),
                    QStringLiteral("Deleting the CDN file '%1' failed with status %2.")
                        .arg(segments.join(QLatin1Char('/')))
                        .arg(answer.status));
    co_return;
}

} // namespace cloud::cdn
