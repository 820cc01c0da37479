/*
 * Runs Qt file dialogs as coroutines, so the event loop keeps going while the user decides. The
 * methods that pick existing files pass a filter and a one-or-many flag to choose(), and the
 * single-file ones reduce its list to one path. Saving builds its own dialog but follows the same
 * steps: configure, open, announce, wait for finished, collect the result, dispose. Nothing is
 * kept in the service between calls.
 */
#include "file_selector/file_selector_service.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

FileSelectorService::FileSelectorService(QObject* parent) : QObject(parent) {}

QString FileSelectorService::pictureFilter()
{
    return QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)");
}

QString FileSelectorService::pictureOrPdfFilter()
{
    return QStringLiteral("Images and PDF (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.pdf)");
}

QString FileSelectorService::pdfFilter()
{
    return QStringLiteral("PDF (*.pdf)");
}

QString FileSelectorService::videoFilter()
{
    return QStringLiteral("Videos (*.mp4 *.m4v *.mov *.mkv *.webm *.avi)");
}

QCoro::Task<QString> FileSelectorService::pickVideo(QWidget* parent)
{
    const QStringList paths = co_await choose(parent, videoFilter(), false);
    // The list is empty after a cancel, and first() needs a non-empty list, hence the test.
    co_return paths.isEmpty() ? QString() : paths.first();
}

QCoro::Task<QString> FileSelectorService::pickPdf(QWidget* parent)
{
    const QStringList paths = co_await choose(parent, pdfFilter(), false);
    co_return paths.isEmpty() ? QString() : paths.first();
}

QCoro::Task<QStringList> FileSelectorService::pickPictures(QWidget* parent)
{
    co_return co_await choose(parent, pictureFilter(), true);
}

QCoro::Task<QStringList> FileSelectorService::pickPdfs(QWidget* parent)
{
    co_return co_await choose(parent, pdfFilter(), true);
}

QCoro::Task<QString> FileSelectorService::pickPicture(QWidget* parent)
{
    const QStringList paths = co_await choose(parent, pictureFilter(), false);
    co_return paths.isEmpty() ? QString() : paths.first();
}

QCoro::Task<QStringList> FileSelectorService::pickPicturesOrPdfs(QWidget* parent)
{
    co_return co_await choose(parent, pictureOrPdfFilter(), true);
}

QCoro::Task<QStringList> FileSelectorService::choose(QWidget* parent, QString filter, bool many)
{
    // The QPointer becomes null if the dialog is destroyed, for example together with its parent,
    // while the coroutine is suspended.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), QString(), filter);
    // Set before the other properties and before open(), because Qt chooses between its own and
    // the system's dialog from this option.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Returns at once, unlike exec(); the result arrives later through finished.
    dialog->open();
    Q_EMIT dialogOpened(dialog);
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    QStringList paths;
    // Checked again after the wait, since the dialog may be gone; the answer is then an empty
    // list, the same as for a cancel.
    if (dialog) {
        if (result == QDialog::Accepted)
            paths = dialog->selectedFiles();
        // Deletion is left to the event loop, as the dialog may still be in the middle of emitting
        // finished.
        dialog->deleteLater();
    }
    co_return paths;
}

QCoro::Task<QString> FileSelectorService::chooseSaveLocation(QWidget* parent, QString proposedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), folder);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Accepts a name that does not exist yet, which the ExistingFile mode used for opening would
    // refuse.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(proposedName);
    dialog->open();
    Q_EMIT dialogOpened(dialog);
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    QString path;
    if (dialog) {
        // Any other outcome leaves path empty, which callers read as a cancel.
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().first();
        dialog->deleteLater();
    }
    co_return path;
}
