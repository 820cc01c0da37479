/*
 * Imitates the HTTP library on disk, answering with the same kind of status and JSON body.
 * createVideo writes a small .json record, and uploadVideo requires that record before it copies
 * the bytes beside it. Player addresses are file URLs that nothing serves directly;
 * videoFileOfPlayerAddress maps them back to the stored file.
 */
#include "cloud/video/local_video_library.h"

#include "cloud/core/chunked_copy.h"
#include "cloud/core/error.h"
#include "cloud/core/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

namespace cloud::video {
namespace {

QString videoFolder(const QString& projectDir)
{
    return QDir::cleanPath(QFileInfo(QDir(projectDir).filePath(QStringLiteral("video"))).absoluteFilePath());
}

QString fileUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// The number becomes a folder name, so anything isVideoId refuses, such as "" or "a/b", falls back
// to "1".
QString libraryNumber(const QString& id) { return VideoLibrary::isVideoId(id) ? id : QStringLiteral("1"); }

Answer jsonAnswer(int status, const QJsonObject& body)
{
    return Answer{status, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

} // namespace

// The base class is built before m_dir, so the folder is computed from projectDir each time rather
// than read from the member.
LocalVideoLibrary::LocalVideoLibrary(const QString& projectDir, const QString& libraryId)
    : VideoLibrary(libraryNumber(libraryId), fileUrl(videoFolder(projectDir)), fileUrl(videoFolder(projectDir)))
    , m_dir(videoFolder(projectDir))
{
}

QString LocalVideoLibrary::videosDir() const
{
    return m_dir + QStringLiteral("/library/") + libraryId() + QStringLiteral("/videos");
}

QString LocalVideoLibrary::videoFile(const QString& videoId) const
{
    return isVideoId(videoId) ? videosDir() + QLatin1Char('/') + videoId : QString();
}

QString LocalVideoLibrary::videoFileOfPlayerAddress(const QString& playerAddress) const
{
    const QString prefix = playerBase() + QStringLiteral("/embed/") + libraryId() + QLatin1Char('/');
    if (!playerAddress.startsWith(prefix))
        return {};
    QString id = playerAddress.mid(prefix.size());
    const qsizetype end = id.indexOf(QLatin1Char('?'));
    if (end >= 0)
        id.truncate(end);
    return videoFile(id);
}

QCoro::Task<Answer> LocalVideoLibrary::createVideo(QString title)
{
    const QString guid = uuidV4();
    QDir().mkpath(videosDir());
    // QSaveFile puts the record in place only on commit, so uploadVideo cannot find a half-written
    // one. A folder that mkpath could not create shows up as a failed open and becomes the 500
    // answer.
    QSaveFile out(videosDir() + QLatin1Char('/') + guid + QStringLiteral(".json"));
    const QJsonObject video{{QStringLiteral("guid"), guid}, {QStringLiteral("title"), title}};
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(video).toJson()) < 0 || !out.commit())
        co_return jsonAnswer(500, {{QStringLiteral("message"), QStringLiteral("The video cannot be created.")}});
    co_return jsonAnswer(200, video);
}

QCoro::Task<Answer> LocalVideoLibrary::uploadVideo(QString videoId, QString localFile, ProgressCallback onProgress)
{
    if (!isVideoId(videoId))
        throw Error(QStringLiteral("video/invalid-id"), QStringLiteral("'%1' is not a video id.").arg(videoId));
    // The record, not the byte file, decides whether a video exists, so an upload to an id that
    // was never created gets 404.
    if (!QFileInfo::exists(videosDir() + QLatin1Char('/') + videoId + QStringLiteral(".json")))
        co_return jsonAnswer(404, {{QStringLiteral("message"), QStringLiteral("Video not found")}});
    // The id passed the check above, so videoFile is not empty here. Ids cannot contain a dot, so
    // the bytes never land on a .json record.
    QCoro::Task<> copy = copyInChunks(localFile, videoFile(videoId), QStringLiteral("video/io"),
                                      QStringLiteral("The video cannot be written: %1").arg(videoId),
                                      std::move(onProgress));
    co_await std::move(copy);
    co_return jsonAnswer(200, {{QStringLiteral("success"), true}, {QStringLiteral("statusCode"), 200}});
}

} // namespace cloud::video
