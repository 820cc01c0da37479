#pragma once
// Loading pictures for display: http(s) addresses through the program's request
// path (common/http.h, with a size cap) and a bounded disk cache, file URLs inside the allowed folders,
// and the pictures shipped inside the program; nothing else. Decoded pictures are also kept in a small memory cache.
#include "toolkit/image_cache.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QImage>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace toolkit {

// Why a picture could not be loaded; what() is the failure's own text.
class ImageLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The load ended because its loader, or the network under it, went away:
// nobody waits for the picture any more, so nothing shows this failure.
class ImageLoadCancelled : public ImageLoadError {
public:
    using ImageLoadError::ImageLoadError;
};

// The size of the largest picture fetched unless the loader is told otherwise.
inline constexpr qint64 kDefaultMaxPictureBytes = 20LL * 1024 * 1024;

// The resource folder of the pictures shipped inside the program; they are
// addressed as "qrc:" followed by their path, for example the default avatar.
inline constexpr char kShippedPicturesFolder[] = "/velnor/pictures/";

// Whether `address` may be loaded: an http or https address with a host, a
// "qrc:" address of a picture shipped in kShippedPicturesFolder, or a file URL
// naming an existing file inside one of `allowedRoots` once "." and ".." and
// symbolic links are resolved.
bool isAllowedImageAddress(const QUrl& address, const QStringList& allowedRoots);
// The resource path (":/...") of a shipped picture's address, or an empty
// text when the address names none.
QString shippedPicturePath(const QUrl& address);

class ImageLoader {
public:
    // The loader the widgets use: disk cache in the user's cache folder.
    static ImageLoader& instance();

    ImageLoader(QString cacheDirectory, qint64 diskCacheBytes, qint64 memoryCacheBytes);

    // Ends the loads still running: they fail at once with ImageLoadCancelled.
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Folders whose files may be shown through file URLs (none by default).
    QStringList allowedRoots() const { return m_allowedRoots; }
    void setAllowedRoots(QStringList roots) { m_allowedRoots = std::move(roots); }
    void addAllowedRoot(const QString& folder) { m_allowedRoots.append(folder); }

    // The largest picture fetched over the network; a larger one fails to load
    // and nothing of it is kept.
    qint64 maxDownloadBytes() const { return m_maxDownloadBytes; }
    void setMaxDownloadBytes(qint64 bytes) { m_maxDownloadBytes = bytes; }

    ImageDiskCache& diskCache() { return *m_disk; }
    void setMemoryCacheBytes(qint64 bytes) { m_memory.setMaxCost(bytes); }
    void clearMemoryCache() { m_memory.clear(); }
    // What the memory cache holds now: its pictures and their bytes.
    int memoryCacheCount() const { return int(m_memory.count()); }
    qint64 memoryCacheBytes() const { return m_memory.totalCost(); }

    // The decoded picture at `address`, from memory when it is there. Throws
    // ImageLoadError when the address is not allowed, the transfer or the file
    // read fails, or the bytes are no picture. Awaited on the UI thread.
    // `wanted`, when given, is asked on the UI thread before each step of the
    // load (disk, network, decoding); once it answers no, the load stops with
    // ImageLoadError, so a picture nobody will show is neither fetched nor decoded.
    QCoro::Task<QImage> load(QString address, std::function<bool()> wanted = {});
    // The picture when it is in the memory cache.
    std::optional<QImage> cached(const QString& address) const;

private:
    QStringList m_allowedRoots;
    qint64 m_maxDownloadBytes = kDefaultMaxPictureBytes;
    std::shared_ptr<ImageDiskCache> m_disk;
    QCache<QString, QImage> m_memory;
    // The owner of the loads' requests; loads check it after each wait, since
    // the loader may be gone by then.
    std::unique_ptr<QObject> m_lifetime;
};

} // namespace toolkit
