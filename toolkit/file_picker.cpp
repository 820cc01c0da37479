/*
 * Asks the user for files in a window-modal dialog and suspends the caller until it closes, so the
 * event loop keeps running. The result is the chosen paths, or nothing on cancel. Callers get
 * their picker from filePicker(), which prefers one set with setFilePicker over the built-in
 * dialog picker.
 */
#include "toolkit/file_picker.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace toolkit {
namespace {

class FileDialogFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QStringList>> pickFiles(QWidget* parent, FileKind kind) override
    {
        // The pointer is guarded because the dialog deletes itself on closing and can also go with
        // its parent during the wait. Without a parent the active window is used, which may be
        // null.
        QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilter(fileKindFilter(kind));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        // The dialog must be tested before its files are read. An accepted dialog with no
        // selection counts as cancelled.
        if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        co_return dialog->selectedFiles();
    }
};

// Returns a reference to the stored pointer, so that setFilePicker can assign through it.
FilePicker*& injectedFilePicker()
{
    static FilePicker* picker = nullptr;
    return picker;
}

} // namespace

QCoro::Task<std::optional<QString>> FilePicker::pickFile(QWidget* parent, SingleFileKind kind)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(fileKindFilter(kind));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

// The patterns in brackets do the filtering, by file name alone; the contents are not looked at.
// Any kind other than Pdf gets the video patterns.
QString fileKindFilter(SingleFileKind kind)
{
    return kind == SingleFileKind::Pdf ? QStringLiteral("PDF (*.pdf)")
                                       : QStringLiteral("Videos (*.mp4 *.m4v *.mov *.mkv *.webm *.avi)");
}

QString fileKindFilter(FileKind kind)
{
    return kind == FileKind::Pdfs ? QStringLiteral("PDF (*.pdf)")
                                  : QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)");
}

FilePicker& filePicker()
{
    static FileDialogFilePicker fileDialog;
    return injectedFilePicker() ? *injectedFilePicker() : fileDialog;
}

// The picker is not owned: it must stay alive while it is set. Null brings the built-in one back.
void setFilePicker(FilePicker* picker)
{
    injectedFilePicker() = picker;
}

} // namespace toolkit
