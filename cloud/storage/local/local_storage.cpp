/*
 * Keeps objects as plain files below one root directory, whose path is the only state held in
 * memory. filePath joins root and object path without checking, so the transfer methods need paths
 * that normalizePath has passed, which cannot climb out of the root. Uploads go through QSaveFile
 * in chunks and become visible at commit, while downloads and removal look for a regular file and
 * report object-not-found otherwise.
 */
#include "cloud/storage/local/local_storage.h"

#include "cloud/core/error.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <chrono>

namespace cloud::local {
namespace {

constexpr qint64 kChunk = 256 * 1024;

Error storageError(const char* code, const QString& message)
{
    return Error(QStringLiteral("storage/") + QLatin1String(code), message);
}

Error notFound() { return storageError("object-not-found", QStringLiteral("No object exists at the desired reference.")); }

Error invalidUrl(const QString& url)
{
    return storageError("invalid-url", QStringLiteral("Invalid URL '%1'. It is not a download address of this storage.").arg(url));
}

} // namespace

std::shared_ptr<LocalStorage> LocalStorage::open(const QString& projectDir)
{
    return std::shared_ptr<LocalStorage>(new LocalStorage(projectDir));
}

// The root is made absolute and cleaned here, because pathFromUrl compares it with cleaned
// absolute paths as plain text and a later change of working directory must not move it.
LocalStorage::LocalStorage(const QString& projectDir)
    : m_root(QDir::cleanPath(QFileInfo(QDir(projectDir).filePath(QStringLiteral("storage"))).absoluteFilePath()))
{
    QDir().mkpath(m_root);
}

QString LocalStorage::normalizePath(const QString& path) const
{
    QStringList segments;
    for (const QString& s : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Backslash and colon can act as separator and drive mark on Windows. Empty segments were
        // dropped by the split, so "/a//b/" becomes "a/b", and "/" becomes an empty path.
        if (s == QLatin1String(".") || s == QLatin1String("..") || s.contains(QLatin1Char('\\'))
            || s.contains(QLatin1Char(':')) || s.contains(QChar(0)))
            throw storageError("invalid-path", QStringLiteral("Invalid object path '%1'.").arg(path));
        segments << s;
    }
    return segments.join(QLatin1Char('/'));
}

QString LocalStorage::filePath(const QString& objectPath) const { return m_root + QLatin1Char('/') + objectPath; }

QString LocalStorage::pathFromUrl(const QString& url) const
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || !u.isLocalFile())
        throw invalidUrl(url);
    // Cleaning comes before the prefix test so that ".." is resolved first. The slash ending the
    // prefix keeps a sibling such as "storage2" from passing as the root.
    const QString local = QDir::cleanPath(QFileInfo(u.toLocalFile()).absoluteFilePath());
    const QString prefix = m_root + QLatin1Char('/');
    if (!local.startsWith(prefix) || local.size() == prefix.size())
        throw invalidUrl(url);
    return normalizePath(local.mid(prefix.size()));
}

QCoro::Task<TaskSnapshot> LocalStorage::putFile(QString path, QString localFile, ProgressCallback onProgress)
{
    // Holds the storage while the coroutine is suspended between chunks; this needs an object
    // owned by a shared_ptr, as open() returns.
    auto self = shared_from_this();
    if (path.isEmpty())
        throw storageError("invalid-path", QStringLiteral("An object needs a path."));
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly))
        throw storageError("unknown", QStringLiteral("The file to upload cannot be read: %1").arg(localFile));
    const QString target = filePath(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw storageError("unknown", QStringLiteral("The object cannot be written: %1").arg(path));
    const qint64 total = source.size();
    qint64 sent = 0;
    // The loop runs once even for an empty file, which reports progress 0 of 0 and creates an
    // empty object.
    do {
        const QByteArray chunk = source.read(kChunk);
        // A read that yields nothing before the end, for example because the file was shortened
        // meanwhile, would otherwise repeat forever.
        if (chunk.isEmpty() && sent < total)
            throw storageError("unknown", QStringLiteral("Reading the file to upload failed: %1").arg(localFile));
        if (out.write(chunk) != chunk.size())
            throw storageError("unknown", QStringLiteral("The object cannot be written: %1").arg(path));
        sent += chunk.size();
        if (onProgress)
            onProgress(sent, total);
        if (sent < total)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // let the UI breathe between chunks
    } while (sent < total);
    // Until here the bytes are in a temporary file; a throw above discards it and an earlier
    // object at this path stays as it was.
    if (!out.commit())
        throw storageError("unknown", QStringLiteral("The object cannot be written: %1").arg(path));
    co_return TaskSnapshot{sent, total};
}

QCoro::Task<TaskSnapshot> LocalStorage::putData(QString path, QByteArray data, ProgressCallback onProgress)
{
    auto self = shared_from_this();
    if (path.isEmpty())
        throw storageError("invalid-path", QStringLiteral("An object needs a path."));
    const QString target = filePath(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw storageError("unknown", QStringLiteral("The object cannot be written: %1").arg(path));
    const qint64 total = data.size();
    qint64 sent = 0;
    do {
        // With 300 KiB of data the first pass writes 262144 bytes and the second the remaining
        // 45056.
        const qint64 n = std::min(kChunk, total - sent);
        if (out.write(data.constData() + sent, n) != n)
            throw storageError("unknown", QStringLiteral("The object cannot be written: %1").arg(path));
        sent += n;
        if (onProgress)
            onProgress(sent, total);
        if (sent < total)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    } while (sent < total);
    if (!out.commit())
        throw storageError("unknown", QStringLiteral("The object cannot be written: %1").arg(path));
    co_return TaskSnapshot{sent, total};
}

QCoro::Task<QString> LocalStorage::downloadUrl(QString path)
{
    const QFileInfo info(filePath(path));
    if (path.isEmpty() || !info.isFile())
        throw notFound();
    // Full encoding matters because pathFromUrl parses strictly: "a b.png" is given as "a%20b.png"
    // and comes back unchanged.
    co_return QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QCoro::Task<QByteArray> LocalStorage::getData(QString path, qint64 maxSize)
{
    QFile f(filePath(path));
    if (path.isEmpty() || !QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly))
        throw notFound();
    // Checked before reading, so that an oversized object is not loaded; a size equal to maxSize
    // passes.
    if (f.size() > maxSize)
        throw storageError("download-size-exceeded",
                           QStringLiteral("The object is larger than the maximum allowed size of %1 bytes.").arg(maxSize));
    co_return f.readAll();
}

QCoro::Task<> LocalStorage::remove(QString path)
{
    const QString file = filePath(path);
    if (path.isEmpty() || !QFileInfo(file).isFile())
        throw notFound();
    // Removes the file alone; directories made for it by an upload stay.
    if (!QFile::remove(file))
        throw storageError("unknown", QStringLiteral("The object cannot be deleted: %1").arg(path));
    co_return;
}

} // namespace cloud::local
