#pragma once
// Copying a local file into a local back end's folder the way an upload goes:
// in pieces, with progress.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace cloud {

// Copies `localFile` to `target` through a save file, 256 KB at a time, calling
// `onProgress` (when set) after each piece and letting the event loop run
// between pieces; `target`'s folder is made when missing. A failure throws an
// Error with `code`: "The file to upload cannot be read: …" or "Reading the
// file to upload failed: …" for the source, `writeFailure` for the target,
// which is then left as it was.
QCoro::Task<> copyInChunks(QString localFile, QString target, QString code, QString writeFailure,
                           std::function<void(qint64 sent, qint64 total)> onProgress);

} // namespace cloud
