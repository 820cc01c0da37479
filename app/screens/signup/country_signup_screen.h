#pragma once
// The first sign-up step: finds out from which country the user connects and
// asks to confirm it; otherwise (no answer, a failed lookup, a country outside
// the three editions, or No) the user chooses by hand. Texts follow the device
// language: "ar" Arabic, "fr" French, anything else English.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>

class CountrySignupScreen2;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

class CountrySignupScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit CountrySignupScreen(QString language);

    QString language() const { return m_language; }
    QString countryName() const { return m_countryName; }
    bool isLoading() const { return m_isLoading; }
    // Whether the page asks the user to confirm the detected country.
    bool isAsking() const { return m_question; }

    QLabel* questionLabel() const { return m_questionLabel; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    CountrySignupScreen2* manualChoice() const { return m_manual; }

private:
    // Runs the detection once, then shows the question or the manual choice.
    QCoro::Task<> _detectCountry();
    void showState();
    void onYes();
    void onNo();

    QString m_language;
    QString m_countryName;
    QString m_arabicName, m_frenchName, m_englishName;
    bool m_question = false;
    bool m_isLoading = true;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_questionBox = nullptr;
    QLabel* m_questionLabel = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    CountrySignupScreen2* m_manual = nullptr;
};
