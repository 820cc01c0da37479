#include "video_player/video_player_service.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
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

namespace {
constexpr int kOutputCheckMs = 2000;
constexpr int kOutputAttempts = 3;
} // namespace

void VideoPlayer::setOutput(QVideoWidget* output)
{
    output_ = output;
    outputAttempts_ = 0;
    player_->setVideoOutput(output);
    watchOutput();
}

void VideoPlayer::watchOutput()
{
    if (!output_ || watching_)
        return;
    watching_ = true;
    QTimer::singleShot(kOutputCheckMs, this, [this, view = output_] {
        watching_ = false;
        if (view != output_) {
            watchOutput();   // a newer view came meanwhile
            return;
        }
        if (!view || !playing_ || view->videoSink()->videoFrame().isValid())
            return;
        const QMediaPlayer::MediaStatus status = player_->mediaStatus();
        if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia
            && status != QMediaPlayer::InvalidMedia)
            return;   // still loading or at its end: play() looks again
        if (outputAttempts_ >= kOutputAttempts)
            return;
        ++outputAttempts_;
        const QUrl source = player_->source();
        player_->setSource(QUrl());
        player_->setSource(source);
        player_->play();
        watchOutput();
    });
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
    playing_ = true;
    player_->play();
    watchOutput();
}

void VideoPlayer::pause()
{
    playing_ = false;
    player_->pause();
}

void VideoPlayer::stop()
{
    playing_ = false;
    player_->stop();
}

VideoPlayerService::VideoPlayerService(QObject* parent) : QObject(parent) {}

VideoPlayer* VideoPlayerService::createPlayer(QObject* parent)
{
    return new VideoPlayer(parent);
}
