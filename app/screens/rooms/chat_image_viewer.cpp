/*
 * Pages through pictures and saves the shown one to a file. The gallery reports page changes to
 * setCurrent, which keeps the index that downloadImage later reads. A download runs in a fixed
 * order: fetch the bytes, recognise their format, ask for a path, write the file. A failure at one
 * of these steps is thrown and ends as one message on the page, while a cancelled choice ends
 * silently.
 */
#include "screens/rooms/chat_image_viewer.h"

#include "common/http.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/room_widgets.h"
#include "toolkit/image_loader.h"
#include "toolkit/navigator.h"
#include "toolkit/zoomable_gallery.h"

#include <file_selector/file_selector_service.h>
#include <nimbel/services.h>

#include <QBuffer>
#include <QCoroSignal>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

#include <stdexcept>

namespace {

// One chooser shared by all viewers. While it is empty, downloadImage uses askWithDialog.
ChatImageViewer::SaveLocationChooser& chooser()
{
    static ChatImageViewer::SaveLocationChooser c;
    return c;
}

QCoro::Task<QString> askWithDialog(QWidget* parent, QString proposedName)
{
    QPointer<FileSelectorService> service = nimbel::ServiceRegistry::instance().find<FileSelectorService>(
        QString::fromLatin1(FileSelectorService::kServiceName));
    if (service) {
        const QString path = co_await service->chooseSaveLocation(parent, proposedName);
        co_return path;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), folder);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(proposedName);
    dialog->open();
    // The dialog is a child of `parent` and may be deleted with it during the wait, so the pointer
    // is tested again before use. A missing dialog gives the same empty path as a cancelled one.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    QString path;
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().first();
        // This code resumes from the dialog's own finished signal, so the dialog must not be
        // destroyed on the spot.
        dialog->deleteLater();
    }
    co_return path;
}

} // namespace

QString pictureExtension(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // imageFormat looks at the content and needs a device that is open for reading.
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format.isEmpty())
        return QString();
    // Only this name is changed: "jpeg" becomes "jpg", while "png" passes through as it is.
    if (format == "jpeg")
        return QStringLiteral("jpg");
    return QString::fromLatin1(format);
}

QCoro::Task<QByteArray> fetchPictureBytes(QString address)
{
    const QUrl url(address);
    // Comes ahead of both branches, so a refused address opens no file and sends no request.
    if (!toolkit::isAllowedImageAddress(url, toolkit::ImageLoader::instance().allowedRoots()))
        throw std::runtime_error("This address is not allowed: " + address.toStdString());
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Failed to load image.");
        co_return file.readAll();
    }
    velnor::http::Request request;
    request.url = url;
    request.followRedirects = true;
    // Uses the same size limit as the image loader.
    request.maxBodyBytes = toolkit::ImageLoader::instance().maxDownloadBytes();
    const velnor::http::Response answer = co_await velnor::http::send(std::move(request));
    // Other success codes, such as 204, count as failures too.
    if (answer.status != 200)
        throw std::runtime_error("Failed to load image.");
    co_return answer.body;
}

void ChatImageViewer::setSaveLocationChooser(SaveLocationChooser c) { chooser() = std::move(c); }

ChatImageViewer::ChatImageViewer(QStringList imageUrls, int, QWidget* parent)
    : toolkit::Scaffold(parent), m_imageUrls(std::move(imageUrls)), m_gallery(new toolkit::ZoomableGallery)
{
    setObjectName(QStringLiteral("ChatImageViewer"));
    m_download = new QToolButton(this);
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_download->setText(QStringLiteral("⤓"));
    m_download->setAutoRaise(true);
    QFont f = m_download->font();
    f.setPixelSize(22);
    m_download->setFont(f);
    appBar()->addAction(m_download);
    connect(m_download, &QToolButton::clicked, this, [this] { velnor::spawn(downloadImage()); });
    m_gallery->setAddresses(m_imageUrls);
    connect(m_gallery, &toolkit::PageView::currentChanged, this, &ChatImageViewer::setCurrent);
    setBody(m_gallery);
    setCurrent(0);
}

void ChatImageViewer::setCurrent(int index)
{
    // A negative index counts as the first page. With three pictures, index 1 gives "Image 2/3".
    m_currentIndex = std::max(0, index);
    setTitle(QStringLiteral("Image %1/%2").arg(m_currentIndex + 1).arg(m_imageUrls.size()));
}

QCoro::Task<> ChatImageViewer::downloadImage()
{
    // The viewer can be closed during either wait. `self` is tested after the fetch because
    // window() is needed next; after the second wait only local values and the guarded `page` are
    // used.
    QPointer<ChatImageViewer> self(this);
    QPointer<QWidget> page(this);
    // Covers an empty list, where the index is 0 and so is the size.
    if (m_currentIndex >= m_imageUrls.size())
        co_return;
    const QString address = m_imageUrls[m_currentIndex];
    try {
        const QByteArray bytes = co_await fetchPictureBytes(address);
        if (!self)
            co_return;
        // The name's extension says what the bytes are, so that the saved file opens.
        const QString extension = pictureExtension(bytes);
        if (extension.isEmpty())
            throw std::runtime_error("The data is not a picture");
        const QString proposed =
            QStringLiteral("image_%1.%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(extension);
        // A local copy keeps the callable alive during the wait, even if another chooser is set
        // meanwhile.
        SaveLocationChooser ask = chooser() ? chooser() : SaveLocationChooser(askWithDialog);
        const QString path = co_await ask(window(), proposed);
        if (path.isEmpty())
            co_return; // cancelled: nothing saved, nothing said
        // The target is replaced only by commit(), so a failed or short write leaves an existing
        // file of that name as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        roomSnack(page, QStringLiteral("Image saved as ") + QFileInfo(path).fileName() + QStringLiteral("!"));
    } catch (const std::exception& e) {
        roomSnack(page, QStringLiteral("Download failed: ") + QString::fromUtf8(e.what()));
    }
}
