/*
 * Creates temporary files in one folder per run and reads picked files under a size cap.
 * newPrivateTempFile asks privateTempFolder for the folder each time, so the folder is made on
 * first need. Failures are thrown as velnor::Error with a code, not returned as an empty result.
 */
#include "resources/local_files.h"

#include "cloud/core/worker.h"
#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <optional>

namespace local_files {

QString privateTempFolder()
{
    // Guards the folder below, which all threads share.
    static QMutex mutex;
    // Removed with its files when the program ends.
    static std::optional<QTemporaryDir> folder;
    const QMutexLocker lock(&mutex);
    // The folder is looked up on disk too, since it may have been deleted during the run; a new
    // one then takes its place. A failed attempt stays invalid, so the next call tries again.
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir()) {
        // Made under a random name, owner-only.
        folder.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("velnor-XXXXXX")));
        if (!folder->isValid())
            throw velnor::Error(QStringLiteral("temp/unavailable"),
                                QStringLiteral("Cannot make a private temporary folder: ") + folder->errorString());
    }
    return folder->path();
}

std::unique_ptr<QTemporaryFile> newPrivateTempFile(const QString& suffix)
{
    auto file = std::make_unique<QTemporaryFile>(
        QDir(privateTempFolder()).filePath(QStringLiteral("XXXXXX") + suffix));
    // Opening is what creates the file and replaces the X's with random characters.
    if (!file->open())
        throw velnor::Error(QStringLiteral("temp/unavailable"),
                            QStringLiteral("Cannot create a temporary file: ") + file->errorString());
    return file;
}

QString tooLargePictureText(const QString& path, bool french)
{
    // 20971520 / 1048576 gives 20.
    const qint64 megabytes = kMaxPictureBytes / (1024 * 1024);
    const QString name = QFileInfo(path).fileName();
    if (french)
        return QStringLiteral("L'image dépasse %1 Mo et ne peut pas être publiée : ").arg(megabytes) + name;
    return QStringLiteral("الصورة أكبر من %1 ميغابايت ولا يمكن نشرها: ").arg(megabytes) + name;
}

QCoro::Task<QByteArray> readPickedFile(QString path, qint64 maxBytes)
{
    auto reading = cloud::onWorker([path, maxBytes] {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw velnor::Error(QStringLiteral("file/unreadable"),
                                QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + file.errorString());
        if (file.size() > maxBytes)
            throw velnor::Error(QStringLiteral("file/too-large"), name);
        // At most one byte over the cap, should the file grow meanwhile.
        QByteArray bytes = file.read(maxBytes + 1);
        // With a cap of 100, a file of exactly 100 bytes passes; getting 101 proves it too large.
        if (bytes.size() > maxBytes)
            throw velnor::Error(QStringLiteral("file/too-large"), name);
        // A read that breaks off returns the bytes so far, which must not pass for the whole file.
        if (file.error() != QFileDevice::NoError)
            throw velnor::Error(QStringLiteral("file/unreadable"),
                                QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + file.errorString());
        return bytes;
    });
    QByteArray bytes = co_await reading;
    co_return bytes;
}

} // namespace local_files
