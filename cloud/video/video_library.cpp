/*
 * Builds the addresses both back ends share and picks the back end from the settings.
 * openVideoLibrary prefers a complete HTTP configuration, then the local folder, and otherwise
 * returns a library that fails on use, so callers get an object in each case and meet the
 * configuration error only when they await a request.
 */
#include "cloud/video/video_library.h"

#include "cloud/core/error.h"
#include "cloud/video/http_video_library.h"
#include "cloud/video/local_video_library.h"

#include <QRegularExpression>

namespace cloud::video {
namespace {

QString withoutTrailingSlash(QString base)
{
    base = base.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

Error notConfigured()
{
    return Error(QStringLiteral("video/not-configured"),
                 QStringLiteral("The video library is not configured (video/libraryId, video/apiKey, video/apiBase, "
                                "video/playerBase)."));
}

// Still builds addresses from whatever settings exist; only the requests fail.
class UnconfiguredVideoLibrary : public VideoLibrary {
public:
    UnconfiguredVideoLibrary(const VideoLibrarySettings& s) : VideoLibrary(s.libraryId, s.apiBase, s.playerBase) {}

    QCoro::Task<Answer> createVideo(QString) override
    {
        throw notConfigured();
        // Never reached, but it makes the function a coroutine, so the error is stored in the task
        // and thrown at co_await instead of at the call.
        co_return Answer();
    }
    QCoro::Task<Answer> uploadVideo(QString, QString, ProgressCallback) override
    {
        throw notConfigured();
        co_return Answer();
    }
};

} // namespace

VideoLibrary::VideoLibrary(QString libraryId, QString apiBase, QString playerBase)
    : m_libraryId(std::move(libraryId))
    , m_apiBase(withoutTrailingSlash(std::move(apiBase)))
    , m_playerBase(withoutTrailingSlash(std::move(playerBase)))
{
}

QString VideoLibrary::videosAddress() const
{
    return m_apiBase + QStringLiteral("/library/") + m_libraryId + QStringLiteral("/videos");
}

QString VideoLibrary::videoAddress(const QString& videoId) const
{
    return videosAddress() + QLatin1Char('/') + videoId;
}

QString VideoLibrary::playerAddress(const QString& videoId) const
{
    return m_playerBase + QStringLiteral("/embed/") + m_libraryId + QLatin1Char('/') + videoId + QLatin1Char('?')
        + QLatin1String(kPlayerFlags);
}

bool VideoLibrary::isVideoId(const QString& videoId)
{
    // Compiled once and shared by later calls. The "+" refuses an empty id, and slashes, dots and
    // "?" do not match, which keeps an id within one path segment.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9-]+$"));
    return id.match(videoId).hasMatch();
}

std::shared_ptr<VideoLibrary> openVideoLibrary(const Settings& settings)
{
    const VideoLibrarySettings& v = settings.video;
    // Tested before the backend setting, so four filled keys select HTTP even for a local project;
    // with one missing, the local back end ignores the key and both bases.
    if (!v.libraryId.isEmpty() && !v.apiKey.isEmpty() && !v.apiBase.isEmpty() && !v.playerBase.isEmpty())
        return std::make_shared<HttpVideoLibrary>(v.libraryId, v.apiKey, v.apiBase, v.playerBase);
    if (settings.backend == QLatin1String("local")) {
        const QString project = settings.projectDir.isEmpty() ? Settings::defaultProjectDir() : settings.projectDir;
        return std::make_shared<LocalVideoLibrary>(project, v.libraryId);
    }
    return std::make_shared<UnconfiguredVideoLibrary>(v);
}

} // namespace cloud::video
