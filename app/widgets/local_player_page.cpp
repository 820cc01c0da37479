/*
 * Turns a player address into an HTML page whose video element plays the stored file. The overload
 * without a library opens the one from the settings and goes on only when it is local. The other
 * finds the file, checks where it really lies and then writes the page; a failed check gives
 * nullopt.
 */
#include "widgets/local_player_page.h"

#include "cloud/app.h"
#include "cloud/video/local_video_library.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

namespace local_player {

namespace {

bool flagOn(const QUrlQuery& query, const QString& name)
{
    // "TRUE" counts as on; "1", an empty value or a missing flag does not.
    return query.queryItemValue(name, QUrl::FullyDecoded).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Page> pageFor(const cloud::video::LocalVideoLibrary& library, const QString& address)
{
    const QString file = library.videoFileOfPlayerAddress(address);
    if (file.isEmpty())
        return std::nullopt;
    // The file itself must lie in the videos folder, also once links are resolved.
    const QString folder = QDir(library.videosDir()).canonicalPath();
    const QFileInfo info(file);
    const QString real = info.exists() ? info.canonicalFilePath() : QString();
    // A canonical path is empty when nothing exists there. The added slash keeps neighbours out:
    // "/data/videos2/a.mp4" starts with "/data/videos" but not with "/data/videos/".
    if (folder.isEmpty() || real.isEmpty() || !real.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;

    const QUrl url(address);
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    QString attributes = QStringLiteral(" controls playsinline");
    // With "autoplay=true&loop=false" the attributes become " controls playsinline autoplay".
    for (const char* flag : {"autoplay", "loop", "muted"})
        if (flagOn(query, QString::fromLatin1(flag)))
            attributes += QLatin1Char(' ') + QString::fromLatin1(flag);
    // A fully encoded file URL holds no quote, angle bracket or space; the HTML
    // escape then covers the ampersands it may hold.
    const QString source = QUrl::fromLocalFile(real).toString(QUrl::FullyEncoded).toHtmlEscaped();

    Page page;
    page.file = real;
    // The closing slash marks the base as a folder, so relative names resolve inside it and not
    // beside it.
    page.baseUrl = QUrl::fromLocalFile(folder + QLatin1Char('/'));
    page.html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                               "<style>html,body{margin:0;height:100%;background:#000}"
                               "video{width:100%;height:100%;object-fit:contain}</style></head>\n"
                               "<body><video src=\"")
        + source + QLatin1Char('"') + attributes + QStringLiteral("></video></body></html>\n");
    return page;
}

std::optional<Page> pageFor(const QString& address)
{
    if (!cloud::hasDefaultApp())
        return std::nullopt;
    const std::shared_ptr<cloud::video::VideoLibrary> library = cloud::video::openVideoLibrary(cloud::settings());
    // The cast gives null for another kind of library; the shared pointer above keeps the object
    // alive during the call below.
    const auto* local = dynamic_cast<const cloud::video::LocalVideoLibrary*>(library.get());
    if (!local)
        return std::nullopt;
    return pageFor(*local, address);
}

} // namespace local_player
