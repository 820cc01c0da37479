#pragma once
// The last sign-up step: the e-mail address and an optional phone number, then
// the account. On success every earlier route gives way to the shell, so that
// back never leads into the sign-up steps again, and the new user is loaded
// into the session values in the background. Arabic for "DZ" and "MA", French
// for "FR".
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QPushButton;
class TextFieldInput;

namespace toolkit {
class TextEditingController;
}

class EmailphoneSignUp : public toolkit::Scaffold {
    Q_OBJECT
public:
    // Everything the personal step collected. The name and password
    // controllers stay owned by that step; this page only reads them.
    EmailphoneSignUp(QString edition, QString wilaya, toolkit::TextEditingController* name,
                     toolkit::TextEditingController* password, bool notStudentDZ, bool notStudentFR,
                     bool notStudentMA, QString categoryDZ, QString categoryFR, QString streamDZ, QString subjectDZ,
                     QString trackFR, QString categoryMA, QString firstYearStreamMA, QString secondYearStreamMA);

    // What the account is created with (the arguments of AuthMethods::signUpUser).
    struct Arguments {
        QString country, email;
        qint64 year = 12;
        QString materialTeacher, password, phone, studentspeciality;
        bool teacher = false;
        QString type, username, wilaya;
    };
    Arguments arguments() const;

    bool isLoading() const { return m_isLoading; }
    TextFieldInput* emailField() const { return m_emailField; }
    TextFieldInput* phoneField() const { return m_phoneField; }
    QPushButton* signUpButton() const { return m_button; }

    // Creates the account (the sign-up button). Taps while an account is being
    // created are ignored.
    QCoro::Task<> signUpUser();

private:
    void showState();

    QString m_edition, m_wilaya;
    QPointer<toolkit::TextEditingController> m_name, m_password;
    bool m_notStudentDZ, m_notStudentFR, m_notStudentMA;
    QString m_categoryDZ, m_categoryFR, m_streamDZ, m_subjectDZ, m_trackFR, m_categoryMA, m_firstYearStreamMA,
        m_secondYearStreamMA;

    toolkit::TextEditingController* m_email;
    toolkit::TextEditingController* m_phone;
    bool m_isLoading = false;

    TextFieldInput* m_emailField = nullptr;
    TextFieldInput* m_phoneField = nullptr;
    QPushButton* m_button = nullptr;
    QWidget* m_buttonBusy = nullptr;
};
