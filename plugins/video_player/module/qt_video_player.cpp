// The video player's Qt Multimedia side, a module of its own (libvelnor_video)
// loaded when the first player or video surface is made.
#include "video_player/video_player_service.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

constexpr int kOutputCheckMs = 2000;
constexpr int kOutputAttempts = 3;

VideoPlayer::Status statusOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::NoMedia: return VideoPlayer::Status::NoMedia;
    case QMediaPlayer::LoadedMedia: return VideoPlayer::Status::Loaded;
    case QMediaPlayer::BufferedMedia: return VideoPlayer::Status::Buffered;
    case QMediaPlayer::EndOfMedia: return VideoPlayer::Status::EndOfMedia;
    case QMediaPlayer::InvalidMedia: return VideoPlayer::Status::Invalid;
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia: break;
    }
    return VideoPlayer::Status::Loading;
}

class QtVideoPlayer final : public VideoPlayer {
public:
    explicit QtVideoPlayer(QObject* parent) : VideoPlayer(parent), player_(new QMediaPlayer(this))
    {
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            audio_ = new QAudioOutput(this);
            player_->setAudioOutput(audio_);
        }
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            Q_EMIT statusChanged(statusOf(status));
            if (status != QMediaPlayer::EndOfMedia || !looping_)
                return;
            QTimer::singleShot(0, this, [this] {
                player_->setPosition(0);
                player_->play();
            });
        });
        connect(player_, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& message) { Q_EMIT errorOccurred(message); });
        connect(player_, &QMediaPlayer::positionChanged, this, &VideoPlayer::positionChanged);
        connect(player_, &QMediaPlayer::metaDataChanged, this, &VideoPlayer::videoSizeChanged);
        connect(player_, &QMediaPlayer::tracksChanged, this, &VideoPlayer::videoSizeChanged);
    }

    QMediaPlayer* mediaPlayer() const override { return player_; }
    bool hasAudio() const override { return audio_ != nullptr; }
    void setSource(const QUrl& source) override { player_->setSource(source); }

    void setOutput(QVideoWidget* output) override
    {
        output_ = output;
        outputAttempts_ = 0;
        player_->setVideoOutput(output);
        if (output) {
            // Queued: the sink announces a new size while it still holds its
            // own lock, and a slot reading videoSize() at once would wait on it
            // forever.
            connect(output->videoSink(), &QVideoSink::videoSizeChanged, this, &VideoPlayer::videoSizeChanged,
                    Qt::QueuedConnection);
        }
        watchOutput();
    }

    QWidget* createView(QWidget* parent) override
    {
        auto* view = new QVideoWidget(parent);
        setOutput(view);
        return view;
    }

    QSize videoSize() const override
    {
        QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
        const QList<QMediaMetaData> tracks = player_->videoTracks();
        if (!size.isValid() && !tracks.isEmpty())
            size = tracks.first().value(QMediaMetaData::Resolution).toSize();
        if (!size.isValid() && output_)
            size = output_->videoSink()->videoSize();
        return size.isValid() && !size.isEmpty() ? size : QSize();
    }

    Status status() const override { return statusOf(player_->mediaStatus()); }
    bool isPlaying() const override { return player_->playbackState() == QMediaPlayer::PlayingState; }
    QString errorString() const override { return player_->errorString(); }

    void setLooping(bool looping) override
    {
        looping_ = looping;
        player_->setLoops(looping ? QMediaPlayer::Infinite : 1);
    }
    bool isLooping() const override { return looping_; }

    void setMuted(bool muted) override
    {
        muted_ = muted;
        if (audio_)
            audio_->setMuted(muted);
    }
    bool isMuted() const override { return muted_; }

    void play() override
    {
        playing_ = true;
        player_->play();
        watchOutput();
    }

    void pause() override
    {
        playing_ = false;
        player_->pause();
    }

    void stop() override
    {
        playing_ = false;
        player_->stop();
    }

private:
    // Qt's GStreamer back end waits a second for this thread to take a newly
    // attached view; when the thread is busy longer, the video fails in it and
    // the view never gets a frame. Looked at a while after the view comes and
    // after play(): a view still without a frame while the video should play
    // gets the video loaded anew (from the event loop, where the thread is free).
    void watchOutput()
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

    QMediaPlayer* player_;
    QPointer<QVideoWidget> output_;
    int outputAttempts_ = 0;
    bool watching_ = false;
    bool playing_ = false;
    QAudioOutput* audio_ = nullptr;
    bool looping_ = false;
    bool muted_ = false;
};

} // namespace

extern "C" {

Q_DECL_EXPORT VideoPlayer* velnorVideoCreatePlayer(QObject* parent)
{
    return new QtVideoPlayer(parent);
}

Q_DECL_EXPORT QVideoWidget* velnorVideoCreateSurface(QWidget* parent)
{
    return new QVideoWidget(parent);
}

} // extern "C"
