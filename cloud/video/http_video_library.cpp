/*
 * Sends the two management requests, create and upload, through the shared HTTP sender. Each
 * method builds its request from the base class's addresses, adds the key header and hands back
 * status and body unjudged. A refused request is therefore an ordinary Answer, while a transfer
 * that got no answer throws from the sender.
 */
#include "cloud/video/http_video_library.h"

#include "cloud/core/error.h"
#include "common/http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace cloud::video {

HttpVideoLibrary::HttpVideoLibrary(QString libraryId, QString apiKey, QString apiBase, QString playerBase)
    : VideoLibrary(std::move(libraryId), std::move(apiBase), std::move(playerBase))
    , m_apiKey(std::move(apiKey))
{
}

QCoro::Task<Answer> HttpVideoLibrary::createVideo(QString title)
{
    velnor::http::Request request;
    request.method = "POST";
    // StrictMode makes a malformed configured base an invalid URL instead of letting Qt repair it
    // into a different address.
    request.url = QUrl(videosAddress(), QUrl::StrictMode);
    request.headers = {{"AccessKey", m_apiKey.toUtf8()},
                       {"accept", "application/json"},
                       {"content-type", "application/json"}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("title"), title}}).toJson(QJsonDocument::Compact);
    request.timeout = m_timeout;
    const velnor::http::Response response = co_await velnor::http::send(std::move(request));
    co_return Answer{response.status, response.body};
}

QCoro::Task<Answer> HttpVideoLibrary::uploadVideo(QString videoId, QString localFile, ProgressCallback onProgress)
{
    // The id becomes part of the URL path, so one with a slash or a query is rejected before any
    // request is built.
    if (!isVideoId(videoId))
        throw Error(QStringLiteral("video/invalid-id"), QStringLiteral("'%1' is not a video id.").arg(videoId));
    velnor::http::Request request;
    request.method = "PUT";
    request.url = QUrl(videoAddress(videoId), QUrl::StrictMode);
    request.headers = {{"AccessKey", m_apiKey.toUtf8()},
                       {"accept", "application/json"},
                       {"content-type", "application/octet-stream"}};
    // Naming the file rather than loading it lets the sender stream it and take Content-Length
    // from its size.
    request.bodyFile = localFile;
    // Restarted by each sign of progress, so a long upload may exceed it as long as bytes keep
    // moving.
    request.timeout = m_timeout;
    request.onUploadProgress = std::move(onProgress);
    const velnor::http::Response response = co_await velnor::http::send(std::move(request));
    co_return Answer{response.status, response.body};
}

} // namespace cloud::video
