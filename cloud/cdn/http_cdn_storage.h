#pragma once
// The CDN zone on its storage host: a file is put with an HTTP PUT of its
// bytes to <host>/<zone>/<folder>/<name> carrying the zone's key in the
// "AccessKey" header, and deleted with a DELETE to the same address. The host
// is an HTTPS host name ("storage.example.net"), or a full base address with
// its scheme ("http://127.0.0.1:8080") for test servers.
#include "cloud/cdn/cdn_storage.h"

#include <chrono>

namespace cloud::cdn {

class HttpCdnStorage : public CdnStorage {
public:
    HttpCdnStorage(const QString& storageHost, QString zoneName, QString accessKey, const QString& publicBaseUrl);

    // A transfer fails when nothing moves for this long (default 60 s).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    QString storageAddress(const QString& folder, const QString& fileName) const override;
    QCoro::Task<PutResult> put(QString localFile, QString folder, QString fileName,
                               ProgressCallback onProgress = {}) override;

protected:
    QCoro::Task<> remove(QStringList segments) override;

private:
    QString m_base; // scheme://host[:port], without trailing slash
    QString m_zoneName;
    QString m_accessKey;
    std::chrono::milliseconds m_timeout{60000};
};

} // namespace cloud::cdn
