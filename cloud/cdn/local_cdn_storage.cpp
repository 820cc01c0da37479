/*
 * Keeps a CDN zone as plain files in a folder of the local project. The constructor fixes the
 * zone's folder and its file URL, and the other methods build on these two. Uploads go through
 * copyInChunks, deletes act on the file directly, and failures come out as Error when the task is
 * awaited.
 */
#include "cloud/cdn/local_cdn_storage.h"

#include "cloud/core/chunked_copy.h"
#include "cloud/core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace cloud::cdn {
namespace {

// A name that is empty, a dot name or holds a slash becomes "zone", so the result stays one level
// below cdn. For example "a/b" and "" both give cdn/zone.
QString zoneFolder(const QString& projectDir, const QString& zoneName)
{
    QString zone = zoneName;
    if (zone.isEmpty() || zone == QLatin1String(".") || zone == QLatin1String("..") || zone.contains(QLatin1Char('/'))
        || zone.contains(QLatin1Char('\\')))
        zone = QStringLiteral("zone");
    return QDir::cleanPath(QFileInfo(QDir(projectDir).filePath(QStringLiteral("cdn/") + zone)).absoluteFilePath());
}

QString fileUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

} // namespace

// The base class is built before the members, so its argument cannot use m_zoneDir and works the
// folder out again. m_zoneUrl does use it and must stay declared after it.
LocalCdnStorage::LocalCdnStorage(const QString& projectDir, const QString& zoneName, const QString& publicBaseUrl)
    : CdnStorage(publicBaseUrl.isEmpty() ? fileUrl(zoneFolder(projectDir, zoneName)) + QLatin1Char('/') : publicBaseUrl)
    , m_zoneDir(zoneFolder(projectDir, zoneName))
    , m_zoneUrl(fileUrl(m_zoneDir))
{
}

QString LocalCdnStorage::filePath(const QString& folder, const QString& fileName) const
{
    return m_zoneDir + QLatin1Char('/') + segmentsOf(objectPath(folder, fileName)).join(QLatin1Char('/'));
}

QString LocalCdnStorage::storageAddress(const QString& folder, const QString& fileName) const
{
    return m_zoneUrl + QLatin1Char('/') + objectPath(folder, fileName);
}

QCoro::Task<PutResult> LocalCdnStorage::put(QString localFile, QString folder, QString fileName,
                                            ProgressCallback onProgress)
{
    // Both names are worked out before the copy starts, so an invalid name throws before a file is
    // touched.
    const QString target = filePath(folder, fileName);
    const QString address = storageAddress(folder, fileName);
    QCoro::Task<> copy = copyInChunks(localFile, target, QStringLiteral("cdn/io"),
                                      QStringLiteral("The CDN file cannot be written: %1").arg(address),
                                      std::move(onProgress));
    co_await std::move(copy);
    PutResult result;
    result.status = 201;
    result.storageAddress = address;
    co_return result;
}

QCoro::Task<> LocalCdnStorage::remove(QStringList segments)
{
    const QString file = m_zoneDir + QLatin1Char('/') + segments.join(QLatin1Char('/'));
    // A folder is not a file, so it too is reported as not found.
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("cdn/object-not-found"),
                    QStringLiteral("No CDN file at '%1'.").arg(segments.join(QLatin1Char('/'))));
    if (!QFile::remove(file))
        throw Error(QStringLiteral("cdn/delete-failed"),
                    QStringLiteral("The CDN file '%1' cannot be deleted.").arg(segments.join(QLatin1Char('/'))));
    // Without this statement the function would not be a coroutine.
    co_return;
}

} // namespace cloud::cdn
