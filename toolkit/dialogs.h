#pragma once
// Modal dialogs as overlay routes of the navigator: a card with a title, a text
// or a content widget, and a row of buttons. Awaiting a dialog gives the value of
// the button that closed it, or a null value when it was dismissed.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class QPushButton;

namespace toolkit {

struct DialogAction {
    QString text;
    QVariant value;                 // the dialog's result when this button closes it
    bool closes = true;             // false: the button runs onPressed and the dialog stays
    std::function<void()> onPressed;
};

struct DialogOptions {
    QString title;
    QString text;
    QWidget* content = nullptr;     // shown under the text; owned by the dialog
    QList<DialogAction> actions;
    bool dismissible = true;        // barrier click and Escape close it (null result)
    bool rightToLeft = false;
    QString objectName = QStringLiteral("dialog");
};

// Builds the card widget of a dialog (exposed for dialogs that manage themselves).
QWidget* buildDialogCard(const DialogOptions& options);

QCoro::Task<QVariant> showDialog(QWidget* context, DialogOptions options);

// One button that closes it.
QCoro::Task<void> showMessageDialog(QWidget* context, QString title, QString text, QString button,
                                    bool rightToLeft = false);

// Confirm and cancel: true only when the confirm button was pressed.
QCoro::Task<bool> showConfirmDialog(QWidget* context, QString title, QString text, QString confirm,
                                    QString cancel, bool rightToLeft = false);

// Test helper: the button with this text in the top dialog of the navigator
// holding `context` (nullptr when there is none).
QPushButton* dialogButton(QWidget* context, const QString& text);

} // namespace toolkit
