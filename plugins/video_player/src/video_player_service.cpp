/*
 * Makes players and drawing surfaces through factory functions looked up by name in the video
 * module. A factory that does not resolve gives nullptr.
 */
#include "video_player/video_player_service.h"

#include <nimbel/modules.h>

namespace {

// F must match the exported function's signature exactly, because the cast is not checked.
template <typename F>
F entry(const char* symbol, QString* error)
{
    return reinterpret_cast<F>(nimbel::Modules::resolve(QString::fromLatin1(VideoPlayer::kModule), symbol, error));
}

} // namespace

VideoPlayer* VideoPlayer::create(QObject* parent, QString* error)
{
    auto make = entry<VideoPlayer* (*)(QObject*)>("velnorVideoCreatePlayer", error);
    return make ? make(parent) : nullptr;
}

QVideoWidget* VideoPlayer::createSurface(QWidget* parent, QString* error)
{
    auto make = entry<QVideoWidget* (*)(QWidget*)>("velnorVideoCreateSurface", error);
    return make ? make(parent) : nullptr;
}

VideoPlayerService::VideoPlayerService(QObject* parent) : QObject(parent) {}

VideoPlayer* VideoPlayerService::createPlayer(QObject* parent)
{
    return VideoPlayer::create(parent);
}
