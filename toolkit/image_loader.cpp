/*
 * Loads pictures by address from memory, shipped resources, local files, or the disk cache with
 * HTTP behind it. load() is a coroutine: it checks the address, passes file, cache and download
 * work to worker threads, and keeps the decoded picture in m_memory. The loader may be destroyed
 * while load() is suspended, so load() checks for that after each successful wait before it uses a
 * member again. Failures reach the caller as exceptions.
 */
#include "toolkit/image_loader.h"

#include "common/http.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace toolkit {
namespace {

constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
// Small: the pictures on screen are held by their widgets; this only spares a
// decode for rows that come back soon, and must not keep far rows' pictures.
constexpr qint64 kMemoryCacheBytes = 8LL * 1024 * 1024;
// Decoded pictures and larger buffers are mapped on their own, so that freeing
// one gives its memory back to the system instead of leaving holes in a heap.
constexpr int kMappedAllocationBytes = 512 * 1024;
constexpr std::chrono::milliseconds kTransferTimeout{30000};

// cached() and load() must form keys alike, or one would miss what the other stored. The disk
// cache uses the same key.
QString keyOf(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

bool isInside(const QString& path, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // A root that does not exist has an empty canonical path; going on would make the prefix "/",
    // which matches all absolute paths.
    if (canonicalRoot.isEmpty())
        return false;
    // The closing slash keeps siblings out: the root /data/pics admits /data/pics/a.png but not
    // /data/pics2/a.png. `path` must already be canonical.
    const QString prefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return path.startsWith(prefix);
}

// What the worker hands back: a picture, or the text of the failure.
struct Decoded {
    // A null image means there is no picture. If `error` is empty too, the disk cache simply had
    // no entry.
    QImage image;
    QString error;
};

// Runs on worker threads as well, hence QImage, which unlike QPixmap can be used outside the GUI
// thread.
Decoded decode(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return {QImage(), QStringLiteral("The data is not a picture")};
    return {image, {}};
}

} // namespace

QString shippedPicturePath(const QUrl& address)
{
    if (!address.isValid() || address.scheme().toLower() != QLatin1String("qrc") || !address.host().isEmpty())
        return QString();
    // Dot segments are resolved before the folder is compared, so that a path cannot start in the
    // pictures folder and then climb out of it. Any "/.." still left is refused.
    const QString path = address.adjusted(QUrl::NormalizePathSegments).path();
    if (!path.startsWith(QLatin1String(kShippedPicturesFolder)) || path.contains(QLatin1String("/..")))
        return QString();
    const QString resource = QLatin1Char(':') + path;
    return QFileInfo(resource).isFile() ? resource : QString();
}

bool isAllowedImageAddress(const QUrl& address, const QStringList& allowedRoots)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !address.host().isEmpty();
    if (scheme == QLatin1String("qrc"))
        return !shippedPicturePath(address).isEmpty();
    // A file address with a host names another machine.
    if (scheme != QLatin1String("file") || !address.host().isEmpty())
        return false;
    const QFileInfo info(address.toLocalFile());
    if (!info.isAbsolute() || !info.isFile())
        return false;
    // The canonical path follows symbolic links, so a link inside an allowed root is judged by the
    // place it leads to.
    const QString path = info.canonicalFilePath();
    if (path.isEmpty())
        return false;
    return std::any_of(allowedRoots.begin(), allowedRoots.end(),
                       [&](const QString& root) { return isInside(path, root); });
}

ImageLoader& ImageLoader::instance()
{
#ifdef __GLIBC__
    // Pictures are decoded on worker threads; with the allocator's moving
    // threshold they would land in those threads' heaps and stay resident.
    static const bool mapped = mallopt(M_MMAP_THRESHOLD, kMappedAllocationBytes) == 1;
    // Being static, the call runs once, and before the loader below is built. Setting the
    // threshold by hand also stops glibc from adjusting it.
    Q_UNUSED(mapped);
#endif
    static ImageLoader loader(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                  + QStringLiteral("/images"),
                              kDiskCacheBytes, kMemoryCacheBytes);
    return loader;
}

ImageLoader::ImageLoader(QString cacheDirectory, qint64 diskCacheBytes, qint64 memoryCacheBytes)
    : m_disk(std::make_shared<ImageDiskCache>(std::move(cacheDirectory), diskCacheBytes))
    , m_memory(memoryCacheBytes)
    , m_lifetime(std::make_unique<QObject>())
{
}

ImageLoader::~ImageLoader() = default;

std::optional<QImage> ImageLoader::cached(const QString& address) const
{
    if (const QImage* image = m_memory.object(keyOf(QUrl(address))))
        return *image;
    return std::nullopt;
}

QCoro::Task<QImage> ImageLoader::load(QString address, std::function<bool()> wanted)
{
    // The parameters are taken by value because the coroutine's frame must keep them across its
    // waits.
    const QUrl url(address);
    const QString key = keyOf(url);
    if (const QImage* image = m_memory.object(key))
        co_return *image;
    if (!isAllowedImageAddress(url, m_allowedRoots))
        throw ImageLoadError("This address cannot be loaded: " + address.toStdString());
    const auto checkWanted = [&wanted] {
        if (wanted && !wanted())
            throw ImageLoadError("The picture is no longer wanted");
    };
    checkWanted();
    // Taken before the first wait: later `this` may be gone, while the QPointer in the frame turns
    // null together with m_lifetime.
    const QPointer<QObject> alive = m_lifetime.get();
    const auto checkAlive = [&alive] {
        if (!alive)
            throw ImageLoadCancelled("The picture's loader is gone");
    };

    Decoded result;
    if (const QString shipped = shippedPicturePath(url); !shipped.isEmpty()) {
        // Read and decoded on the calling thread without a wait, so no checkAlive() is needed
        // here.
        QFile file(shipped);
        result = file.open(QIODevice::ReadOnly) ? decode(file.readAll()) : Decoded{QImage(), file.errorString()};
    } else if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        // (Futures are named: temporaries inside co_await expressions are not
        // reliable with this compiler.)
        QFuture<Decoded> reading = QtConcurrent::run([path] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return Decoded{QImage(), file.errorString()};
            return decode(file.readAll());
        });
        result = co_await reading;
        checkAlive();
    } else {
        // The workers share ownership of the disk cache and use no member of the loader, so they
        // can finish after it is destroyed.
        std::shared_ptr<ImageDiskCache> disk = m_disk;
        QFuture<Decoded> cached = QtConcurrent::run([disk, key] {
            const std::optional<QByteArray> bytes = disk->get(key);
            if (!bytes)
                return Decoded{};
            Decoded d = decode(*bytes);
            if (d.image.isNull())
                disk->remove(key);   // a damaged entry is fetched again
            return d;
        });
        result = co_await cached;
        checkAlive();
        if (result.image.isNull()) {
            // Asked again before the download and again before decoding, since the wish may have
            // lapsed during the waits.
            checkWanted();
            velnor::http::Request request;
            request.url = url;
            request.timeout = kTransferTimeout;
            request.maxBodyBytes = m_maxDownloadBytes;
            request.followRedirects = true;
            // The loader going away ends the request at once, and with it this load.
            request.owner = m_lifetime.get();
            request.cancelAtOnce = true;
            velnor::http::Response answer;
            try {
                QCoro::Task<velnor::http::Response> fetching = velnor::http::send(std::move(request));
                answer = co_await std::move(fetching);
            } catch (const velnor::http::HttpError& e) {
                // Cancellation gets a type of its own, so that callers can tell it from a failed
                // transfer.
                if (e.kind() == velnor::http::HttpError::Kind::Cancelled)
                    throw ImageLoadCancelled(e.what());
                throw ImageLoadError(e.what());
            }
            checkAlive();
            if (answer.status < 200 || answer.status > 299)
                throw ImageLoadError("HTTP status " + std::to_string(answer.status));
            const QByteArray bytes = std::move(answer.body);
            checkWanted();
            QFuture<Decoded> storing = QtConcurrent::run([disk, key, bytes] {
                Decoded d = decode(bytes);
                // Data that does not decode never reaches the disk. The result of put() is
                // ignored, because the picture can be shown even if storing it failed.
                if (!d.image.isNull())
                    disk->put(key, bytes);
                return d;
            });
            result = co_await storing;
            checkAlive();
        }
    }
    if (result.image.isNull())
        throw ImageLoadError(result.error.toStdString());
    // The cache owns the copy and counts its bytes as cost. It deletes at once what exceeds its
    // bound: 4000 x 3000 pixels at 4 bytes take 48,000,000 bytes, more than the 8 MiB that
    // instance() allows. So the return below uses `result`, not the cached pointer.
    m_memory.insert(key, new QImage(result.image), qMax<qsizetype>(1, result.image.sizeInBytes()));
    co_return result.image;
}

} // namespace toolkit
