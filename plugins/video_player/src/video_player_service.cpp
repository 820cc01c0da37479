#include "video_player/video_player_service.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoWidget>

VideoPlayer::VideoPlayer(QObject* parent) : QObject(parent), player_(new QMediaPlayer(this))
{
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
    }
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::EndOfMedia || !looping_)
            return;
        QTimer::singleShot(0, this, [this] {
            player_->setPosition(0);
            player_->play();
        });
    });
}

void VideoPlayer::setSource(const QUrl& source)
{
    player_->setSource(source);
}

void VideoPlayer::setOutput(QVideoWidget* output)
{
    player_->setVideoOutput(output);
}

void VideoPlayer::setLooping(bool looping)
{
    looping_ = looping;
    player_->setLoops(looping ? QMediaPlayer::Infinite : 1);
}

void VideoPlayer::setMuted(bool muted)
{
    muted_ = muted;
    if (audio_)
        audio_->setMuted(muted);
}

void VideoPlayer::play()
{
    player_->play();
}

void VideoPlayer::pause()
{
    player_->pause();
}

void VideoPlayer::stop()
{
    player_->stop();
}

VideoPlayerService::VideoPlayerService(QObject* parent) : QObject(parent) {}

VideoPlayer* VideoPlayerService::createPlayer(QObject* parent)
{
    return new VideoPlayer(parent);
}
