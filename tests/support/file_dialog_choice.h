#pragma once
// Tests that answer the program's open file dialogs: choose and accept.
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QWidget>

namespace testing_support {

// Chooses `files` in `dialog` and accepts it through the dialog's own checks.
// QFileDialog::selectFile leaves the name field as it is while that field has
// the keyboard focus, which a shown dialog takes at a moment of its own; the
// focus is cleared first, else the dialog could stay open with no choice.
inline void acceptChoice(QFileDialog* dialog, const QString& files)
{
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(files);
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace testing_support
