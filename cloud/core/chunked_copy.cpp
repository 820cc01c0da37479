/*
 * Copies a file in pieces inside a coroutine, writing to a temporary save file that replaces the
 * target only on commit. The parameters are taken by value because they must outlive each
 * suspension.
 */
#include "cloud/core/chunked_copy.h"

#include "cloud/core/error.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>

namespace cloud {

QCoro::Task<> copyInChunks(QString localFile, QString target, QString code, QString writeFailure,
                           std::function<void(qint64 sent, qint64 total)> onProgress)
{
    constexpr qint64 kChunk = 256 * 1024;
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly))
        throw Error(code, QStringLiteral("The file to upload cannot be read: %1").arg(localFile));
    // The result is not checked here: if the folder cannot be made, opening the save file fails.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(code, writeFailure);
    const qint64 total = source.size();
    qint64 sent = 0;
    // An empty source skips the loop, so it reports no progress but still commits an empty target.
    while (sent < total) {
        const QByteArray chunk = source.read(kChunk);
        // Reached when the source became shorter than the size taken at the start.
        if (chunk.isEmpty())
            throw Error(code, QStringLiteral("Reading the file to upload failed: %1").arg(localFile));
        if (out.write(chunk) != chunk.size())
            throw Error(code, writeFailure);
        sent += chunk.size();
        if (onProgress)
            onProgress(sent, total);
        if (sent < total)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // let the UI breathe between chunks
    }
    if (!out.commit())
        throw Error(code, writeFailure);
}

} // namespace cloud
