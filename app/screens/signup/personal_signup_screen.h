#pragma once
// The third sign-up step: turns the chosen country into the edition of the new
// account ("DZ", "MA" or "FR"; French for a country it does not know) and
// collects the name, the password, the category and, by category, the stream,
// track or teaching subject. Arabic pages for "DZ" and "MA", French for "FR".
#include "toolkit/scaffold.h"

class DropdownButtonInput;
class QPushButton;
class TextFieldInput;

namespace toolkit {
class TextEditingController;
}

class PersonalSignupScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    PersonalSignupScreen(QString country, QString wilaya);

    // True when the text holds a decimal digit 0 to 9 (other digit forms, such
    // as Arabic-Indic digits, do not count).
    static bool containsNumbers(const QString& text);

    QString edition() const { return m_edition; }
    QString wilaya() const { return m_wilaya; }

    DropdownButtonInput* categoryDropdown() const { return m_category; }
    // The second drop-down in force for the edition and category, or nullptr.
    DropdownButtonInput* secondDropdown() const;
    TextFieldInput* nameField() const { return m_nameField; }
    TextFieldInput* passwordField() const { return m_passwordField; }
    QPushButton* nextButton() const { return m_next; }

private:
    void buildForm();
    void showState();
    void chooseCategory(const QString& category);
    // The text of the first check that fails, or an empty text.
    QString refusal() const;
    void next();

    QString m_country;
    QString m_wilaya;
    QString m_edition = QStringLiteral("FR");

    toolkit::TextEditingController* m_name;
    toolkit::TextEditingController* m_password;

    QString m_categoryDZ;
    QString m_categoryFR;
    QString m_categoryMA;
    QString m_streamDZ;
    QString m_subjectDZ;
    QString m_trackFR;
    QString m_firstYearStreamMA;
    QString m_secondYearStreamMA;
    bool m_notStudentDZ = false;
    bool m_notStudentFR = false;
    bool m_notStudentMA = false;

    DropdownButtonInput* m_category = nullptr;
    DropdownButtonInput* m_streamDZBox = nullptr;
    DropdownButtonInput* m_subjectDZBox = nullptr;
    DropdownButtonInput* m_trackFRBox = nullptr;
    DropdownButtonInput* m_firstYearMABox = nullptr;
    DropdownButtonInput* m_secondYearMABox = nullptr;
    TextFieldInput* m_nameField = nullptr;
    TextFieldInput* m_passwordField = nullptr;
    QPushButton* m_next = nullptr;
};
