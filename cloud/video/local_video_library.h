#pragma once
// The video library of a local project: the folder <project>/video/, whose
// file URL is both the API base and the player base. Creating a video writes
// <dir>/library/<id>/videos/<guid>.json ({"guid", "title"}); uploading writes
// the bytes to <dir>/library/<id>/videos/<guid>. An empty library number is "1".
#include "cloud/video/video_library.h"

namespace cloud::video {

class LocalVideoLibrary : public VideoLibrary {
public:
    LocalVideoLibrary(const QString& projectDir, const QString& libraryId);

    // The folder holding the library's videos (absolute).
    QString videosDir() const;
    // The stored file of a video (whether or not it exists); empty for an id
    // that is not one.
    QString videoFile(const QString& videoId) const;
    // The stored file behind a player address of this library, or empty when
    // the address is not one of its player addresses.
    QString videoFileOfPlayerAddress(const QString& playerAddress) const;

    QCoro::Task<Answer> createVideo(QString title) override;
    QCoro::Task<Answer> uploadVideo(QString videoId, QString localFile, ProgressCallback onProgress = {}) override;

private:
    QString m_dir; // <project>/video, absolute
};

} // namespace cloud::video
