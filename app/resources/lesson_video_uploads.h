#pragma once
// The lesson videos of a course being created: for each lesson entry that has
// a video, a video object is created in the library, the file's bytes are
// uploaded into it with progress per chunk, and the object's player address
// becomes the lesson's link (for entry 0, the introduction, also the course's
// introduction video).
//
//   LessonVideoUploads uploads(cloud::video::openVideoLibrary(settings));
//   uploads.setLessonCount(3);
//   uploads.setVideoFile(0, "/home/me/intro.mp4");
//   for (int i = 0; i < 3; ++i)
//       if (!co_await uploads.uploadLessonFile(i, title)) ...   // stop: lesson i failed
//
// The state lives in a shared block, so an upload in flight never touches a
// destroyed owner; copies of this object share it. The library's key never
// reaches the log.
#include "cloud/video/video_library.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LessonVideoUploads {
public:
    struct LessonVideo {
        QString file;         // the chosen video file; empty: none
        double progress = 0;  // percent, 0 to 100
        QString link;         // the player address once uploaded
    };

    explicit LessonVideoUploads(std::shared_ptr<cloud::video::VideoLibrary> library);

    // One-line messages for the teacher ("Video uploaded successfully", ...).
    void setMessageSink(std::function<void(const QString&)> sink);

    void setLessonCount(int count); // keeps the entries that remain
    int lessonCount() const;
    void setVideoFile(int index, const QString& file);
    LessonVideo lesson(int index) const;
    // The mean of every entry's progress, in percent.
    double overallProgress() const;
    std::optional<QString> introVideoLink() const;
    std::optional<QString> currentVideoId() const;
    const std::shared_ptr<cloud::video::VideoLibrary>& library() const;

    // Uploads entry `index`'s video (skipped without one: true) and sets its
    // link. False when the creation or the upload failed (logged); the entry
    // then keeps an empty link.
    QCoro::Task<bool> uploadLessonFile(int index, QString title);
    // Creates a video object titled `title`; a 2xx answer with a "guid" made of
    // letters, digits and hyphens becomes the current video id. Any other
    // outcome logs its status or error and leaves no id.
    QCoro::Task<> createVideoObject(QString title);
    // Puts the file's bytes into the current video object; gives the upload
    // address, or the empty text on failure (logged "Error during upload: ...").
    QCoro::Task<QString> uploadVideoFile(QString file, int index);

    // The player address of the video whose id follows "videos/" in an upload
    // address. Throws std::runtime_error("Invalid URL format: unable to extract
    // video ID.") when there is none.
    static QString transformVideoUrl(const QString& address, const cloud::video::VideoLibrary& library);
    QString transformVideoUrl(const QString& address) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
