#pragma once
// Playing network and local video. The player itself is Qt Multimedia's, in a
// module of its own (libvelnor_video) that is loaded when the first player is
// made, so that starting the program does not load Qt Multimedia.
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

class QMediaPlayer;
class QVideoWidget;
class QWidget;

// One player. Sound goes out only when the machine has an audio output (a
// player with an audio output and no device to send it to does not survive on
// every media back end). Looping restarts the video at its end on back ends that
// do not loop by themselves. A view that gets no frame while the video plays is
// given the video anew, a few times.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { NoMedia, Loading, Loaded, Buffered, EndOfMedia, Invalid };
    Q_ENUM(Status)

    // A new player owned by parent, loading the video module the first time;
    // nullptr with *error set when the module cannot be loaded.
    static VideoPlayer* create(QObject* parent, QString* error = nullptr);
    // A new video surface, a child of parent (nullptr when the module cannot be loaded).
    static QVideoWidget* createSurface(QWidget* parent, QString* error = nullptr);
    static constexpr const char* kModule = "velnor_video";

    // Qt Multimedia's player underneath, for code that links Qt Multimedia.
    virtual QMediaPlayer* mediaPlayer() const = 0;
    virtual bool hasAudio() const = 0;

    virtual void setSource(const QUrl& source) = 0;
    // Shows the video in `output` (only there).
    virtual void setOutput(QVideoWidget* output) = 0;
    // A new view showing the video (only there), a child of parent.
    virtual QWidget* createView(QWidget* parent = nullptr) = 0;
    // The video's size once known, else an empty size.
    virtual QSize videoSize() const = 0;
    virtual Status status() const = 0;
    virtual bool isPlaying() const = 0;
    virtual QString errorString() const = 0;

    virtual void setLooping(bool looping) = 0;
    virtual bool isLooping() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void statusChanged(VideoPlayer::Status status);
    void errorOccurred(const QString& message);
    void positionChanged(qint64 milliseconds);
    // The video's size may have become known or changed (queued: read videoSize() from here).
    void videoSizeChanged();

protected:
    explicit VideoPlayer(QObject* parent = nullptr) : QObject(parent) {}
};

class VideoPlayerService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "video_player";

    explicit VideoPlayerService(QObject* parent = nullptr);

    // A new player owned by parent, or nullptr when the video module cannot be loaded.
    VideoPlayer* createPlayer(QObject* parent);
};
