#pragma once
// Files on the CDN storage zone: uploadFile puts a local file into a folder of
// the zone; uploadCompressedImageToCdn stores a picture as JPEG there and
// gives the address under which the CDN serves it. Failures never reach the
// callers: they get nothing (uploadFile) or the empty text, after a log line.
//
//   const QString address = co_await uploadCompressedImageToCdn(bytes, "posts");
//   if (address.isEmpty()) ...                  // logged, leave the picture out
//
//   auto cdn = bunnyCDNStorageService();         // a cheap copy of the shared uploader
//   const auto stored = co_await cdn.uploadFile(tempFile, name, "comments/images");
//   if (stored) addresses << cdn.publicAddress("comments/images", name);
//
// Folders may hold "/" ("comments/images"); a file name may not. Build the
// service object in a statement of its own, not inside a co_await expression.
#include "cloud/cdn/cdn_storage.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class BunnyCDNStorageService {
public:
    explicit BunnyCDNStorageService(std::shared_ptr<cloud::cdn::CdnStorage> zone);

    // PUT of the file's bytes into folder/fileName, logging "Uploading: 12.34%"
    // per progress event. Status 201 gives the storage address (not the public
    // one); any other status logs "Failed to upload file: <status>", a transfer
    // failure "Error uploading file: <error>", and both give nothing.
    QCoro::Task<std::optional<QString>> uploadFile(QString file, QString fileName, QString folder) const;

    // The address the CDN serves folder/fileName under: the public base, the
    // folder, "/" and the name, as path segments. Throws cloud::Error("cdn/invalid-name").
    QString publicAddress(const QString& folder, const QString& fileName) const;
    // The public base (ends with "/").
    QString publicBaseUrl() const;
    // Whether an address is one of this zone's public addresses.
    bool isCdnAddress(const QString& address) const;
    // Deletes the file behind a public address; failures reach the caller.
    QCoro::Task<> deleteFile(QString publicAddress) const;

    const std::shared_ptr<cloud::cdn::CdnStorage>& zone() const { return m_zone; }

private:
    std::shared_ptr<cloud::cdn::CdnStorage> m_zone;
};

// The process-wide uploader, made at first use from the default app's settings
// (made again when another default app has been initialised since).
BunnyCDNStorageService& bunnyCDNStorageService();

// The public base address of the CDN zone (bunnyCDNStorageService().publicBaseUrl()).
QString cdnPublicBaseUrl();

// A file name that no other upload takes: the current time in milliseconds, "_",
// eight random hexadecimal digits, then the extension (".jpg").
QString uniqueTimedFileName(const QString& extension);

// The picture re-encoded as JPEG of quality 80 at its own size. Throws
// std::runtime_error("Exception: Failed to decode image") for bytes that are no
// picture of a known format.
QByteArray encodeAsJpeg(const QByteArray& picture);

// Decodes the picture and re-encodes it as JPEG (on a worker thread), writes it
// to a temporary file, uploads it into `folder` under a unique time-based name
// and gives its public address. The temporary file is removed whatever
// happens. Any failure logs "Error uploading compressed image: <error>" and
// gives the empty text.
QCoro::Task<QString> uploadCompressedImageToCdn(QByteArray picture, QString folder);
