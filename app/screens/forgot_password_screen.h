#pragma once
// Asks the accounts service for a password-reset e-mail. Opened by the login
// page on top of itself; its texts follow the device language given to it
// ("ar" Arabic, "fr" French, any other code English). A success dialog's button
// closes the dialog and then this page; an error dialog's leaves the page open.
#include "toolkit/scaffold.h"
#include "toolkit/text_input.h"

#include <QCoro/QCoroTask>
#include <memory>

class QLineEdit;
class QPushButton;

namespace cloud {
class Auth;
}

class ForgotPasswordScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QString language, QWidget* parent = nullptr);

    QString language() const { return m_language; }

    // Sends the reset e-mail to the field's text exactly as typed (not trimmed),
    // then opens the success dialog, or the error dialog on any failure (which
    // is neither shown nor logged). Each tap sends one request.
    QCoro::Task<> _sendPasswordResetEmail();
    QCoro::Task<> _showSuccessDialog();
    QCoro::Task<> _showErrorDialog();

private:
    QString m_language;
    toolkit::TextEditingController* m_emailController;
    std::shared_ptr<cloud::Auth> m_auth;   // taken once, when the page is made
    QLineEdit* m_email;
    QPushButton* m_sendButton;
};
