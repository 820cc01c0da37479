/*
 * Keeps files in one folder, named by their keys, and deletes the oldest when their sizes pass a
 * bound. The modification time serves as the time of last use: getFile renews it and trim sorts by
 * it. No index is held in memory, so sizes and ages are read from the folder on each trim.
 */
#include "toolkit/file_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace toolkit {

FileCache::FileCache(QString directory, qint64 maxBytes)
    : m_directory(std::move(directory))
    , m_maxBytes(maxBytes)
{
    QDir().mkpath(m_directory);
    QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

FileCache& FileCache::instance()
{
    // The path is worked out once, on the first call. Qt builds it from the application's names,
    // so these must be set before.
    static FileCache cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/files"),
                           qint64(500) * 1024 * 1024);
    return cache;
}

bool FileCache::isUsableKey(const QString& key)
{
    // One to 200 characters, with no path separator, so an entry lies directly in the folder. A
    // leading dot is refused, as it would hide the file from the listings on Unix: "a.b" passes,
    // ".a" and "a..b" do not.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,199}$"));
    return form.match(key).hasMatch() && !key.contains(QLatin1String(".."));
}

std::optional<QString> FileCache::getFile(const QString& key) const
{
    if (!isUsableKey(key))
        return std::nullopt;
    const QString path = m_directory + QLatin1Char('/') + key;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    // Setting the time needs an open file, and read-write mode opens it without emptying it. If
    // opening fails the path is still returned, only the age stays old.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return path;
}

QString FileCache::putFile(const QString& key, const QByteArray& bytes)
{
    if (!isUsableKey(key))
        throw std::runtime_error("Unusable cache key");
    QDir().mkpath(m_directory);
    const QString path = m_directory + QLatin1Char('/') + key;
    QSaveFile out(path);
    // Leaving before the commit discards the temporary file, so an earlier entry under this key
    // survives a failed write.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error(QString(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + out.errorString()).toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    trim(key);
    return path;
}

void FileCache::removeFile(const QString& key)
{
    if (isUsableKey(key))
        QFile::remove(m_directory + QLatin1Char('/') + key);
}

qint64 FileCache::totalBytes() const
{
    qint64 total = 0;
    for (const QFileInfo& info : QDir(m_directory).entryInfoList(QDir::Files))
        total += info.size();
    return total;
}

// With a bound of 100 and entries of 40, 50 and 30, oldest first, the total is 120; removing the
// first gives 80 and ends the loop. `keep` is passed over, so a new entry larger than the bound
// stays. A file that cannot be removed still counts, and the next one is tried.
void FileCache::trim(const QString& keep)
{
    QFileInfoList entries = QDir(m_directory).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& info : entries)
        total += info.size();
    for (const QFileInfo& info : entries) { // oldest first
        if (total <= m_maxBytes)
            break;
        if (info.fileName() == keep)
            continue;
        if (QFile::remove(info.filePath()))
            total -= info.size();
    }
}

} // namespace toolkit
