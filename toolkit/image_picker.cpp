/*
 * Asks for one picture file through a window-modal dialog awaited as a coroutine, and sends
 * callers to an installed picker while one is set, otherwise to one shared dialog picker.
 */
#include "toolkit/image_picker.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace toolkit {
namespace {

class FileDialogImagePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent) override
    {
        QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        // The dialog deletes itself on closing and may be gone after the wait, so the pointer is
        // tested before anything is read from it.
        if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        co_return dialog->selectedFiles().first();
    }
};

// One slot, returned by reference so that setImagePicker() can write it; null means the file
// dialog.
ImagePicker*& injectedImagePicker()
{
    static ImagePicker* picker = nullptr;
    return picker;
}

} // namespace

ImagePicker& imagePicker()
{
    static FileDialogImagePicker fileDialog;
    return injectedImagePicker() ? *injectedImagePicker() : fileDialog;
}

void setImagePicker(ImagePicker* picker)
{
    injectedImagePicker() = picker;
}

} // namespace toolkit
