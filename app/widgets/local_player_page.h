#pragma once
// The page that stands for the video library's player on a local project.
//
// A local library's player address (<video folder URL>/embed/<library>/<id>?<flags>)
// names no page of its own: the web view shows, in its place, a generated page
// whose HTML5 video plays the stored file of that video, with the address's
// autoplay, loop and muted flags. The stored address stays what it is.
#include <QString>
#include <QUrl>

#include <optional>

namespace cloud::video {
class LocalVideoLibrary;
}

namespace local_player {

struct Page {
    QString html;
    QUrl baseUrl;   // the library's videos folder, so the page may read its files
    QString file;   // the stored video
};

// The page for a player address of `library`; nullopt when the address is not
// one of its player addresses or its file is not inside the library's videos
// folder (a link pointing elsewhere is refused, never followed).
std::optional<Page> pageFor(const cloud::video::LocalVideoLibrary& library, const QString& address);

// The same through the library the settings describe; nullopt unless that is
// a local library (or no app is set up).
std::optional<Page> pageFor(const QString& address);

} // namespace local_player
