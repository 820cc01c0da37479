/*
 * Stores files in a CDN zone and turns pictures into JPEGs on the way there.
 * uploadCompressedImageToCdn takes the whole path: encodeAsJpeg runs on a worker and its bytes go
 * to a temporary file, putFile sends that file, and the zone supplies the public address. Both
 * uploads report failure as an empty result after a log line, whereas deleting a file lets
 * exceptions through. The shared uploader is rebuilt when the default app changes, so code that
 * waits in a co_await should work on a copy of it.
 */
#include "resources/bunny_cdn_storage_service.h"

#include "cloud/app.h"
#include "cloud/core/worker.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/local_files.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <stdexcept>

namespace {

// On Qt's scale of 0 to 100, where a higher value means a larger file and less loss.
constexpr int kJpegQuality = 80;

// Builds the exception without throwing it. The prefix becomes part of what(), so it also shows up
// in log lines that print the error.
std::runtime_error appException(const QString& message)
{
    return std::runtime_error(QString(QStringLiteral("Exception: ") + message).toStdString());
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references could dangle once it is suspended.
QCoro::Task<std::optional<QString>> putFile(std::shared_ptr<cloud::cdn::CdnStorage> zone, QString file,
                                            QString fileName, QString folder)
{
    try {
        // Logs the share sent so far with two decimals: 25 of 200 bytes gives "Uploading: 12.50%".
        const cloud::cdn::ProgressCallback progress = [](qint64 sent, qint64 total) {
            velnor::logLine(QStringLiteral("Uploading: ") + QString::number(double(sent) / double(total) * 100.0, 'f', 2)
                            + QStringLiteral("%"));
        };
        const cloud::cdn::PutResult answer = co_await zone->put(file, folder, fileName, progress);
        if (answer.status == 201) {
            const QString address = answer.storageAddress;
            co_return address;
        }
        velnor::logLine(QStringLiteral("Failed to upload file: ") + QString::number(answer.status));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error uploading file: ") + velnor::currentExceptionText());
    }
    // Reached after another status as well as after an exception; both have been logged by now.
    co_return std::nullopt;
}

QCoro::Task<> removeFile(std::shared_ptr<cloud::cdn::CdnStorage> zone, QString publicAddress)
{
    co_await zone->removeByPublicAddress(publicAddress);
}

// Removes a temporary file when the upload is over, whatever its outcome.
} // namespace

BunnyCDNStorageService::BunnyCDNStorageService(std::shared_ptr<cloud::cdn::CdnStorage> zone) : m_zone(std::move(zone))
{
}

QCoro::Task<std::optional<QString>> BunnyCDNStorageService::uploadFile(QString file, QString fileName,
                                                                       QString folder) const
{
    return putFile(m_zone, std::move(file), std::move(fileName), std::move(folder));
}

QString BunnyCDNStorageService::publicAddress(const QString& folder, const QString& fileName) const
{
    return m_zone->publicAddress(folder, fileName);
}

QString BunnyCDNStorageService::publicBaseUrl() const { return m_zone->publicBaseUrl(); }

bool BunnyCDNStorageService::isCdnAddress(const QString& address) const { return m_zone->isPublicAddress(address); }

QCoro::Task<> BunnyCDNStorageService::deleteFile(QString publicAddress) const
{
    return removeFile(m_zone, std::move(publicAddress));
}

// The app is remembered weakly, so the uploader does not keep it alive. A service made without an
// app is replaced once an app exists, because the empty madeFor differs from it; if the app goes
// away and none follows, the existing service stays. Rebuilding destroys the old object, and with
// it whatever references were taken earlier.
BunnyCDNStorageService& bunnyCDNStorageService()
{
    static std::weak_ptr<cloud::App> madeFor;
    static std::unique_ptr<BunnyCDNStorageService> service;
    const std::shared_ptr<cloud::App> app = cloud::hasDefaultApp() ? cloud::defaultApp() : nullptr;
    if (!service || (app && madeFor.lock() != app)) {
        const cloud::Settings settings = app ? app->settings() : cloud::Settings::load();
        service = std::make_unique<BunnyCDNStorageService>(cloud::cdn::openCdnStorage(settings));
        madeFor = app;
    }
    return *service;
}

QString cdnPublicBaseUrl() { return bunnyCDNStorageService().publicBaseUrl(); }

QString uniqueTimedFileName(const QString& extension)
{
    // Padded to eight hexadecimal digits, so the random part has a fixed width: at 1000 ms, a
    // random 255 and ".jpg" give "1000_000000ff.jpg".
    const quint32 random = QRandomGenerator::system()->generate();
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_')
        + QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0')) + extension;
}

QByteArray encodeAsJpeg(const QByteArray& picture)
{
    QBuffer source;
    // The data has to be set before opening, since QBuffer ignores setData while it is open.
    source.setData(picture);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // The camera's orientation tag is applied, so the picture stands upright
    // once the tag is gone.
    reader.setAutoTransform(true);
    QImage image;
    if (picture.isEmpty() || !reader.read(&image))
        throw appException(QStringLiteral("Failed to decode image"));
    // JPEG has no transparency: transparent parts become white, not black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        // With the same pixel ratio on both images the drawing covers the canvas pixel for pixel;
        // otherwise a high-density picture would be drawn at another scale.
        flat.setDevicePixelRatio(image.devicePixelRatio());
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // Painting must be finished before flat is handed on as the result.
        painter.end();
        image = flat;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        throw appException(QStringLiteral("Failed to encode image: ") + writer.errorString());
    return jpeg;
}

QCoro::Task<QString> uploadCompressedImageToCdn(QByteArray picture, QString folder)
{
    // Removed with the object, whichever way this ends.
    std::unique_ptr<QTemporaryFile> temporary;
    try {
        temporary = local_files::newPrivateTempFile(QStringLiteral(".jpg"));
        // Closing releases the handle but keeps the file on disk until the object is destroyed, so
        // the worker can open it by its path.
        temporary->close();
        const QString path = temporary->fileName();
        // Decoding and encoding a photo takes a while: off the UI thread, with the
        // temporary file written there too.
        auto encoding = cloud::onWorker([picture, path] {
            const QByteArray jpeg = encodeAsJpeg(picture);
            QFile out(path);
            // A short write counts as a failure too, so a cut-off JPEG is not uploaded.
            if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
                throw appException(QStringLiteral("Cannot write the temporary file ") + path);
        });
        // The upload reads the file by path, so it may start only when the worker has written and
        // closed it.
        co_await encoding;

        const QString name = uniqueTimedFileName(QStringLiteral(".jpg"));
        // A copy with its own share of the zone: the shared service may be rebuilt while the
        // upload is waiting.
        const BunnyCDNStorageService cdn = bunnyCDNStorageService();
        const std::optional<QString> stored = co_await cdn.uploadFile(path, name, folder);
        // The file is no longer needed whether or not the upload worked, so it goes before the
        // result is checked.
        temporary.reset();
        if (!stored)
            throw appException(QStringLiteral("Failed to upload the image to BunnyCDN"));
        // The caller gets the public address; the storage address in stored only tells that the
        // upload succeeded.
        co_return cdn.publicAddress(folder, name);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error uploading compressed image: ") + velnor::currentExceptionText());
    }
    co_return QString();
}
