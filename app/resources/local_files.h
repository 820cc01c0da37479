#pragma once
// Temporary files of this program and the files the user picks.
//
// Temporary files live in a folder of the run's own, which only the user can
// open, made at the first use and removed when the program ends; each file is
// created anew under a random name (never an existing file, never a name
// another program could guess and put in place first).
#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace local_files {

// The run's private folder for temporary files. Throws velnor::Error
// ("temp/unavailable") when it cannot be made.
QString privateTempFolder();

// A new, empty temporary file in privateTempFolder(), its name ending in
// `suffix` (".jpg" for example), owner-only, open for reading and writing,
// removed with the object. Throws velnor::Error ("temp/unavailable") when it
// cannot be created.
std::unique_ptr<QTemporaryFile> newPrivateTempFile(const QString& suffix = QString());

// The largest picture and the largest PDF file the user may attach.
inline constexpr qint64 kMaxPictureBytes = 20LL * 1024 * 1024;
inline constexpr qint64 kMaxPdfBytes = 100LL * 1024 * 1024;

// What the user is told when a picture is over kMaxPictureBytes: Arabic, or
// French for the French edition.
QString tooLargePictureText(const QString& path, bool french = false);

// Reads a file the user picked on a worker thread, never on the UI thread.
// Throws velnor::Error "file/too-large" (its message: the file's name) when it
// holds more than `maxBytes`, or "file/unreadable" with the reason.
QCoro::Task<QByteArray> readPickedFile(QString path, qint64 maxBytes);

} // namespace local_files
