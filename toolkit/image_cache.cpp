/*
 * Stores byte arrays as files in one folder, with an index of sizes and times of use in memory.
 * The first call that needs the index builds it from the folder; after that get(), put() and
 * remove() keep index, total and files in step. The time of use is also written to the file's
 * modification time, so the order of age outlives the process. Methods ending in Locked expect
 * m_mutex to be held and must not lock it again, as it is not recursive.
 */
#include "toolkit/image_cache.h"

#include "toolkit/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>

namespace toolkit {
namespace {

const QString kSuffix = QStringLiteral(".img");

void touch(const QString& path, const QDateTime& time)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

ImageDiskCache::ImageDiskCache(QString directory, qint64 maxBytes)
    : m_directory(std::move(directory))
    , m_maxBytes(maxBytes)
{
}

QString ImageDiskCache::fileName(const QString& key) const
{
    // A hash gives a name of fixed length without slashes for whatever the key contains, and the
    // same one in each run.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) + kSuffix;
}

std::optional<QByteArray> ImageDiskCache::get(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    scanLocked();
    const QString name = fileName(key);
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return std::nullopt;
    QFile file(m_directory + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        // The file no longer opens, for instance because another process deleted it, so its size
        // leaves the total too.
        m_total -= it->size;
        m_entries.erase(it);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    file.close();
    it->used = toolkit::now();
    touch(file.fileName(), it->used);
    return bytes;
}

bool ImageDiskCache::put(const QString& key, const QByteArray& bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        if (bytes.size() > m_maxBytes)
            return false;
    }
    if (!QDir().mkpath(m_directory))
        return false;
    // Written outside the lock, so that readers and other writers do not queue
    // behind the disk, into a temporary file renamed over the entry at once. A
    // cache needs no flush to the disk: an entry cut short by a crash fails to
    // decode and is fetched again.
    const QString name = fileName(key);
    const QString path = m_directory + QLatin1Char('/') + name;
    // Lying in the same folder, the file can be renamed without crossing file systems. The ".part"
    // ending keeps it out of the scan, and auto-removal deletes it on the early returns below.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX.part"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(path).toStdString(),
                            failure);
    if (failure)
        return false;
    file.setAutoRemove(false);
    file.close();

    QMutexLocker lock(&m_mutex);
    scanLocked();
    const QDateTime used = toolkit::now();
    touch(path, used);
    Entry& entry = m_entries[name];
    // Adds just the difference: 500 bytes over an entry of 300 add 200, and a new entry starts
    // from 0. If the scan above has already counted the renamed file, this adds nothing.
    m_total += bytes.size() - entry.size;
    entry = Entry{bytes.size(), used};
    trimLocked(name);
    // The bound may have been lowered since the check at the top, in which case trimming can have
    // deleted the new entry as well.
    return m_entries.contains(name);
}

void ImageDiskCache::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    scanLocked();
    const QString name = fileName(key);
    QFile::remove(m_directory + QLatin1Char('/') + name);
    // An unknown name yields a default Entry of size 0, which leaves the total as it was.
    m_total -= m_entries.value(name).size;
    m_entries.remove(name);
}

qint64 ImageDiskCache::maxBytes() const
{
    return m_maxBytes;
}

void ImageDiskCache::setMaxBytes(qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxBytes = maxBytes;
    scanLocked();
    trimLocked({});
}

qint64 ImageDiskCache::totalBytes()
{
    QMutexLocker lock(&m_mutex);
    scanLocked();
    return m_total;
}

void ImageDiskCache::scanLocked()
{
    if (m_scanned)
        return;
    m_scanned = true;
    m_entries.clear();
    m_total = 0;
    const QFileInfoList files = QDir(m_directory).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files);
    for (const QFileInfo& info : files) {
        m_entries.insert(info.fileName(), Entry{info.size(), info.lastModified()});
        m_total += info.size();
    }
}

void ImageDiskCache::trimLocked(const QString& newest)
{
    if (m_total <= m_maxBytes)
        return;
    // Another process may share the folder: count again before deleting.
    m_scanned = false;
    // The new scan takes times of use from the files, which is why get() and put() touch them.
    scanLocked();
    QList<QString> names = m_entries.keys();
    // Oldest first; the entry just stored goes last even when its time ties.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return std::pair(a == newest, m_entries[a].used) < std::pair(b == newest, m_entries[b].used);
    });
    for (const QString& name : names) {
        if (m_total <= m_maxBytes)
            break;
        QFile::remove(m_directory + QLatin1Char('/') + name);
        m_total -= m_entries[name].size;
        m_entries.remove(name);
    }
}

} // namespace toolkit
