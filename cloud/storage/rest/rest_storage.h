#pragma once
// File storage of the cloud back end over the file service's REST API (v0):
// resumable uploads (start, then one "upload, finalize" streamed from the
// file with progress), download addresses from the object's download token,
// downloads capped by size, deletion. Calls carry "Firebase <ID token>" of
// the signed-in account; refFromURL takes only this bucket's addresses and
// gs:// names.
#include "cloud/rest/rest_client.h"
#include "cloud/storage/storage.h"

namespace cloud::rest {

struct StorageOptions {
    QString base = QStringLiteral("https://firebasestorage.googleapis.com/v0"); // or http://127.0.0.1:<port>/v0
    QString bucket;
};

class RestStorage : public Storage {
public:
    static std::shared_ptr<RestStorage> create(std::shared_ptr<RestClient> client,
                                               std::shared_ptr<Authorizer> authorizer, StorageOptions options);

    QString normalizePath(const QString& path) const override;
    QString pathFromUrl(const QString& url) const override;
    QCoro::Task<TaskSnapshot> putFile(QString path, QString localFile, ProgressCallback onProgress) override;
    QCoro::Task<TaskSnapshot> putData(QString path, QByteArray data, ProgressCallback onProgress) override;
    QCoro::Task<QString> downloadUrl(QString path) override;
    QCoro::Task<QByteArray> getData(QString path, qint64 maxSize) override;
    QCoro::Task<> remove(QString path) override;

    // ".../b/<bucket>/o/<encoded path>"
    QString objectUrl(const QString& path) const;

private:
    RestStorage(std::shared_ptr<RestClient> client, std::shared_ptr<Authorizer> authorizer, StorageOptions options);
    QCoro::Task<velnor::http::Response> call(velnor::http::Request request, QString path);
    QCoro::Task<TaskSnapshot> upload(QString path, QString localFile, QByteArray data, ProgressCallback onProgress);
    QCoro::Task<QByteArray> metadata(QString path);

    std::shared_ptr<RestClient> m_client;
    std::shared_ptr<Authorizer> m_authorizer;
    StorageOptions m_options;
};

} // namespace cloud::rest
