#pragma once
// The file storage client: objects addressed by a path ("posts/uid/name") or
// by their download address. Failures are cloud::Error with codes such as
// "storage/object-not-found", "storage/invalid-url", "storage/invalid-path",
// "storage/download-size-exceeded".
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace cloud {

class Storage;

// Upload progress: bytes sent so far and the total.
using ProgressCallback = std::function<void(qint64 sent, qint64 total)>;

struct TaskSnapshot {
    qint64 bytesTransferred = 0;
    qint64 totalBytes = 0;
};

class StorageReference {
public:
    StorageReference() = default;
    StorageReference(std::shared_ptr<Storage> storage, QString path);

    const QString& fullPath() const { return m_path; }
    QString name() const;
    StorageReference child(const QString& path) const;

    QCoro::Task<TaskSnapshot> putFile(QString localFile, ProgressCallback onProgress = {}) const;
    QCoro::Task<TaskSnapshot> putData(QByteArray data, ProgressCallback onProgress = {}) const;
    QCoro::Task<QString> getDownloadURL() const;
    // Fails with "storage/download-size-exceeded" when the object is larger than maxSize.
    QCoro::Task<QByteArray> getData(qint64 maxSize = 10 * 1024 * 1024) const;
    QCoro::Task<> del() const;

private:
    std::shared_ptr<Storage> m_storage;
    QString m_path;
};

class Storage : public std::enable_shared_from_this<Storage> {
public:
    virtual ~Storage() = default;

    // A reference by object path; throws Error("storage/invalid-path") for a
    // path with "." or ".." segments or other unusable names.
    StorageReference ref(const QString& path = {});
    // A reference by download address; throws Error("storage/invalid-url")
    // for an address that is not one of this storage's own.
    StorageReference refFromURL(const QString& url);

    // ---- the back end ----
    virtual QString normalizePath(const QString& path) const = 0;
    virtual QString pathFromUrl(const QString& url) const = 0;
    virtual QCoro::Task<TaskSnapshot> putFile(QString path, QString localFile, ProgressCallback onProgress) = 0;
    virtual QCoro::Task<TaskSnapshot> putData(QString path, QByteArray data, ProgressCallback onProgress) = 0;
    virtual QCoro::Task<QString> downloadUrl(QString path) = 0;
    virtual QCoro::Task<QByteArray> getData(QString path, qint64 maxSize) = 0;
    virtual QCoro::Task<> remove(QString path) = 0;
};

} // namespace cloud
