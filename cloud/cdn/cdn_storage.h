#pragma once
// The CDN storage zone: files put into folders of one zone and published
// under the zone's public base address ("<public base><folder>/<name>").
//
// Two back ends share the address shapes:
// - local: the zone is the folder <project>/cdn/<zone>/ of the local project,
//   and the public base defaults to that folder's file URL;
// - http: the zone's storage host, reached with an HTTP PUT of the file's
//   bytes carrying the zone's access key (used when host, zone and key are
//   all configured).
//
// Folder and file names become path segments: a folder is split on "/"
// ("comments/images" is two segments) and every segment is percent-encoded;
// a file name holding "/" or "\", and "." or ".." as a segment, are refused
// with Error("cdn/invalid-name").
#include "cloud/core/settings.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cloud::cdn {

using ProgressCallback = std::function<void(qint64 sent, qint64 total)>;

// What the zone answered to a put.
struct PutResult {
    int status = 0;         // 201 when the file was stored
    QString storageAddress; // where it was stored (the storage host's address, not the public one)
    QByteArray body;        // the zone's answer text
};

class CdnStorage {
public:
    explicit CdnStorage(QString publicBaseUrl);
    virtual ~CdnStorage() = default;

    // The base under which the zone's files are published; ends with "/".
    const QString& publicBaseUrl() const { return m_publicBaseUrl; }
    // The public address of folder/fileName. Throws Error("cdn/invalid-name").
    QString publicAddress(const QString& folder, const QString& fileName) const;
    // Whether the address lies under the public base (an address of this zone).
    bool isPublicAddress(const QString& address) const;

    // The storage address that put() writes. Throws Error("cdn/invalid-name").
    virtual QString storageAddress(const QString& folder, const QString& fileName) const = 0;
    // Stores the local file as folder/fileName and gives the zone's answer.
    // Throws when no answer came (an velnor::http::HttpError, or Error("cdn/io") locally).
    virtual QCoro::Task<PutResult> put(QString localFile, QString folder, QString fileName,
                                       ProgressCallback onProgress = {}) = 0;
    // Deletes the file published at `publicAddress`. Throws Error("cdn/invalid-url")
    // for an address outside the zone, Error("cdn/object-not-found") or
    // Error("cdn/delete-failed") otherwise.
    QCoro::Task<> removeByPublicAddress(QString publicAddress);

    // The encoded relative path "seg/seg/name" of folder/fileName.
    static QString objectPath(const QString& folder, const QString& fileName);
    // The decoded segments of an encoded relative path; throws Error("cdn/invalid-url").
    static QStringList segmentsOf(const QString& encodedPath);

protected:
    // Deletes the object at these (decoded, checked) segments.
    virtual QCoro::Task<> remove(QStringList segments) = 0;

private:
    QString m_publicBaseUrl;
};

// The zone the settings describe: the http back end when storage host, zone
// name and access key are all set, else the local project's folder for the
// local back end, else a zone whose every operation fails with
// Error("cdn/not-configured").
std::shared_ptr<CdnStorage> openCdnStorage(const Settings& settings);

} // namespace cloud::cdn
