#pragma once
// Playing network and local video with Qt Multimedia.
#include <QObject>
#include <QPointer>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

// One player. Sound goes out only when the machine has an audio output (a
// player with an audio output and no device to send it to does not survive on
// every media back end). Looping restarts the video at its end on back ends that
// do not loop by themselves. A view that gets no frame while the video plays is
// given the video anew, a few times (see watchOutput()).
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    explicit VideoPlayer(QObject* parent = nullptr);

    QMediaPlayer* mediaPlayer() const { return player_; }
    bool hasAudio() const { return audio_ != nullptr; }

    void setSource(const QUrl& source);
    void setOutput(QVideoWidget* output);
    void setLooping(bool looping);
    bool isLooping() const { return looping_; }
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    void play();
    void pause();
    void stop();

private:
    // Qt's GStreamer back end waits a second for this thread to take a newly
    // attached view; when the thread is busy longer, the video fails in it and
    // the view never gets a frame. Looked at a while after the view comes and
    // after play(): a view still without a frame while the video should play
    // gets the video loaded anew (from the event loop, where the thread is free).
    void watchOutput();

    QMediaPlayer* player_;
    QPointer<QVideoWidget> output_;
    int outputAttempts_ = 0;
    bool watching_ = false;
    bool playing_ = false;
    QAudioOutput* audio_ = nullptr;
    bool looping_ = false;
    bool muted_ = false;
};

class VideoPlayerService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "video_player";

    explicit VideoPlayerService(QObject* parent = nullptr);

    // A new player owned by parent.
    VideoPlayer* createPlayer(QObject* parent);
};
