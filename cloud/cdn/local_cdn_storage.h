#pragma once
// The CDN zone of a local project: the file folder/name of zone Z is
// <project>/cdn/Z/folder/name; its storage address is that file's URL, and the
// public base defaults to the URL of <project>/cdn/Z/ (an empty zone name is
// "zone").
#include "cloud/cdn/cdn_storage.h"

namespace cloud::cdn {

class LocalCdnStorage : public CdnStorage {
public:
    LocalCdnStorage(const QString& projectDir, const QString& zoneName, const QString& publicBaseUrl = {});

    // The zone's folder (absolute, without trailing slash).
    const QString& zoneDir() const { return m_zoneDir; }
    // The local file of folder/fileName. Throws Error("cdn/invalid-name").
    QString filePath(const QString& folder, const QString& fileName) const;

    QString storageAddress(const QString& folder, const QString& fileName) const override;
    QCoro::Task<PutResult> put(QString localFile, QString folder, QString fileName,
                               ProgressCallback onProgress = {}) override;

protected:
    QCoro::Task<> remove(QStringList segments) override;

private:
    QString m_zoneDir;
    QString m_zoneUrl; // file URL of m_zoneDir, without trailing slash
};

} // namespace cloud::cdn
