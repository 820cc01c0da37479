#pragma once
// The manual choice of the first sign-up step: a country (and, for Algeria, a
// province) picked by hand. Only the choice in the page's language changes;
// the choices keep their values while the page lives.
#include <QWidget>

class DropdownButtonInput;
class QPushButton;

class CountrySignupScreen2 : public QWidget {
    Q_OBJECT
public:
    explicit CountrySignupScreen2(QString language, QWidget* parent = nullptr);

    QString arabicChoice() const { return m_arabicChoice; }
    QString frenchChoice() const { return m_frenchChoice; }
    QString englishChoice() const { return m_englishChoice; }
    QString wilayaChoice() const { return m_wilayaChoice; }

    DropdownButtonInput* countryDropdown() const { return m_country; }
    DropdownButtonInput* wilayaDropdown() const { return m_wilaya; }
    QPushButton* nextButton() const { return m_next; }

private:
    bool algeriaChosen() const;
    void showState();
    void next();

    QString m_language;
    QString m_arabicChoice;
    QString m_frenchChoice;
    QString m_englishChoice;
    QString m_wilayaChoice;

    DropdownButtonInput* m_country = nullptr;
    DropdownButtonInput* m_wilaya = nullptr;
    QPushButton* m_next = nullptr;
};
