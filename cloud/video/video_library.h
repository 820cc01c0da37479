#pragma once
// The video library: lesson videos are created as objects of one library,
// their bytes uploaded into the object, and played through the library's
// embedded player.
//
// Two back ends share the address shapes:
// - http: the library's management API, when [video] libraryId, apiKey,
//   apiBase and playerBase are all set. A video is created with a POST of
//   {"title": ...} to <apiBase>/library/<id>/videos and filled with a PUT of
//   the file's bytes (streamed from disk) to <apiBase>/library/<id>/videos/<guid>,
//   both carrying the key in the "AccessKey" header;
// - local: the folder <project>/video/ of the local project (the default),
//   whose file URL stands for both bases; the bytes of video <guid> are the
//   file <project>/video/library/<id>/videos/<guid>.
// The player address of a video is <playerBase>/embed/<id>/<guid>?<flags>.
// The library's key is never written to a log.
#include "cloud/core/settings.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace cloud::video {

using ProgressCallback = std::function<void(qint64 sent, qint64 total)>;

// The library's answer to a request: its status and body, whatever the status.
struct Answer {
    int status = 0;
    QByteArray body;
};

// The query the player address carries.
inline constexpr char kPlayerFlags[] = "autoplay=true&loop=false&muted=false&preload=true&responsive=true";

class VideoLibrary {
public:
    VideoLibrary(QString libraryId, QString apiBase, QString playerBase);
    virtual ~VideoLibrary() = default;

    const QString& libraryId() const { return m_libraryId; }
    const QString& apiBase() const { return m_apiBase; }       // without trailing "/"
    const QString& playerBase() const { return m_playerBase; } // without trailing "/"

    // <apiBase>/library/<id>/videos
    QString videosAddress() const;
    // <apiBase>/library/<id>/videos/<videoId>
    QString videoAddress(const QString& videoId) const;
    // <playerBase>/embed/<id>/<videoId>?<flags>
    QString playerAddress(const QString& videoId) const;

    // Creates a video object titled `title`; a 2xx answer's body is a JSON
    // object whose "guid" names the new video.
    virtual QCoro::Task<Answer> createVideo(QString title) = 0;
    // Sends the local file's bytes into video `videoId`, chunk by chunk,
    // reporting each chunk through onProgress. Throws when no answer came
    // (an velnor::http::HttpError, or Error("video/io") locally).
    virtual QCoro::Task<Answer> uploadVideo(QString videoId, QString localFile, ProgressCallback onProgress = {}) = 0;

    // Whether a video id is safe to place in an address: letters, digits and hyphens.
    static bool isVideoId(const QString& videoId);

private:
    QString m_libraryId;
    QString m_apiBase;
    QString m_playerBase;
};

// The library the settings describe: http when all four [video] keys are set,
// else the local project's folder for the local back end, else a library whose
// every request fails with Error("video/not-configured").
std::shared_ptr<VideoLibrary> openVideoLibrary(const Settings& settings);

} // namespace cloud::video
