#pragma once
// File storage of a local project: object "a/b/c" is the file
// <project>/storage/a/b/c, and its download address is that file's URL.
#include "cloud/storage/storage.h"

namespace cloud::local {

class LocalStorage : public Storage {
public:
    static std::shared_ptr<LocalStorage> open(const QString& projectDir);

    QString rootDir() const { return m_root; }
    QString filePath(const QString& objectPath) const;

    QString normalizePath(const QString& path) const override;
    QString pathFromUrl(const QString& url) const override;
    QCoro::Task<TaskSnapshot> putFile(QString path, QString localFile, ProgressCallback onProgress) override;
    QCoro::Task<TaskSnapshot> putData(QString path, QByteArray data, ProgressCallback onProgress) override;
    QCoro::Task<QString> downloadUrl(QString path) override;
    QCoro::Task<QByteArray> getData(QString path, qint64 maxSize) override;
    QCoro::Task<> remove(QString path) override;

private:
    explicit LocalStorage(const QString& projectDir);
    QString m_root; // absolute, cleaned, without trailing slash
};

} // namespace cloud::local
