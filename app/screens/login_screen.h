#pragma once
// The page of a user who is not signed in: signs an existing account in with
// e-mail and password, opens the password reset and starts the sign-up. Its
// texts follow the device language given to it: "ar" Arabic (laid out right to
// left), "fr" French, any other code English.
#include "toolkit/scaffold.h"
#include "toolkit/text_input.h"

#include <QCoro/QCoroTask>

class QPushButton;
class QLabel;
class TextFieldInput;
namespace toolkit {
class CircularProgressIndicator;
}

class LoginScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit LoginScreen(QString language, QWidget* parent = nullptr);

    QString language() const { return m_language; }
    bool isLoading() const { return m_isLoading; }

    // Signs in with the e-mail (surrounding white space removed) and the
    // password as typed. On success the user's document is loaded and the
    // account prepared as start-up prepares it (prepareAccountSession), then
    // every route is replaced by the signed-in shell; otherwise the
    // answer is shown in a snack bar and both fields keep their text. A tap
    // while a sign-in runs is ignored.
    QCoro::Task<> loginUser();

    // Loads the signed-in user's document into the session values (the strict
    // variant; a fault is logged as "Error fetching user country: " + error).
    static QCoro::Task<> fetchUserDATA();

private:
    void setLoading(bool loading);
    void applyTheme();

    QString m_language;
    bool m_isLoading = false;
    toolkit::TextEditingController* m_emailController;
    toolkit::TextEditingController* m_passwordController;
    QWidget* m_column;
    TextFieldInput* m_email;
    TextFieldInput* m_password;
    QPushButton* m_forgotLink;
    QPushButton* m_loginButton;
    toolkit::CircularProgressIndicator* m_loginProgress;
    QLabel* m_question;
    QPushButton* m_signUpButton;
    QString m_loginLabel;
};
