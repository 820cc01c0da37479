#pragma once
// Pictures full page in a zoomable gallery, one page per picture, opening at
// the first one, with a download button that saves the shown picture where the user chooses,
// under a name whose extension follows the picture's bytes.
// Only http(s) addresses and files of the local project are fetched; the
// bytes go straight to the chosen file (written atomically), with no
// temporary file in between.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>

class QToolButton;
namespace toolkit {
class ZoomableGallery;
}

class ChatImageViewer : public toolkit::Scaffold {
    Q_OBJECT
public:
    // The start index is not used: the viewer opens at the first picture.
    ChatImageViewer(QStringList imageUrls, int initialIndex, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    QToolButton* downloadButton() const { return m_download; }
    toolkit::ZoomableGallery* gallery() const { return m_gallery; }

    // Asks where to save (proposing the name) and gives the chosen path, or
    // an empty text when the user cancels. By default the file selector
    // plug-in's save dialog (or a file dialog when the plug-in is absent).
    using SaveLocationChooser = std::function<QCoro::Task<QString>(QWidget* parent, QString proposedName)>;
    static void setSaveLocationChooser(SaveLocationChooser chooser);

    // Downloads the current picture and saves it; reports the outcome.
    QCoro::Task<> downloadImage();

private:
    void setCurrent(int index);

    QStringList m_imageUrls;
    int m_currentIndex = 0;
    toolkit::ZoomableGallery* m_gallery;
    QToolButton* m_download;
};

// The bytes of a picture address: http(s) with a host (status 200 only:
// otherwise "Failed to load image."), or a file URL inside the allowed
// folders. Throws std::runtime_error with the failure's text.
QCoro::Task<QByteArray> fetchPictureBytes(QString address);

// The file name extension of a picture's bytes, by their content ("jpg",
// "png", "gif", "webp", ...), or an empty text when they are no picture.
QString pictureExtension(const QByteArray& bytes);
