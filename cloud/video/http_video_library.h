#pragma once
// The video library's management API over HTTP(S).
#include "cloud/video/video_library.h"

#include <chrono>

namespace cloud::video {

class HttpVideoLibrary : public VideoLibrary {
public:
    HttpVideoLibrary(QString libraryId, QString apiKey, QString apiBase, QString playerBase);

    // A transfer fails when nothing moves for this long (default 60 s).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    QCoro::Task<Answer> createVideo(QString title) override;
    QCoro::Task<Answer> uploadVideo(QString videoId, QString localFile, ProgressCallback onProgress = {}) override;

private:
    QString m_apiKey;
    std::chrono::milliseconds m_timeout{60000};
};

} // namespace cloud::video
