/*
 * Lets the user pick a country from a list in the page's language and, for Algeria, a province,
 * then opens the personal step with both. The dropdown callbacks store the pick and call
 * showState(), which shows or hides the province list. There is one stored choice per language,
 * and only the one bound to the dropdown can leave its prompt; the checks rely on this and compare
 * all three without asking for the language.
 */
#include "screens/signup/country_signup_screen2.h"

#include "screens/signup/personal_signup_screen.h"
#include "screens/signup/signup_choices.h"
#include "screens/signup/signup_widgets.h"
#include "toolkit/navigator.h"
#include "utils/utils.h"
#include "widgets/text_field_input.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace signup;

// The parameter is moved into m_language, so the body must read the member and not the parameter.
CountrySignupScreen2::CountrySignupScreen2(QString language, QWidget* parent)
    : QWidget(parent)
    , m_language(std::move(language))
    , m_arabicChoice(kArabicCountryPrompt)
    , m_frenchChoice(kFrenchCountryPrompt)
    , m_englishChoice(kEnglishCountryPrompt)
    , m_wilayaChoice(wilaya().first())
{
    setObjectName(QStringLiteral("CountrySignupScreen2"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const QString hint = QStringLiteral("Select a country");
    // One dropdown is created, bound to the choice of its language. The callback stores the value
    // before showState(), which reads it.
    if (m_language == QLatin1String("ar")) {
        m_country = new DropdownButtonInputAR(m_arabicChoice, arabicCountries(), [this](const QString& v) {
            m_arabicChoice = v;
            showState();
        }, hint);
    } else if (m_language == QLatin1String("fr")) {
        m_country = new DropdownButtonInputEN(m_frenchChoice, frenchCountries(), [this](const QString& v) {
            m_frenchChoice = v;
            showState();
        }, hint);
    } else {
        m_country = new DropdownButtonInputEN(m_englishChoice, englishCountries(), [this](const QString& v) {
            m_englishChoice = v;
            showState();
        }, hint);
    }
    m_country->setObjectName(QStringLiteral("countryDropdown"));
    column->addWidget(m_country);

    // Created for every language and country, so showState() can toggle it without a null test.
    m_wilaya = new DropdownButtonInputEN(m_wilayaChoice, wilaya(), [this](const QString& v) {
        m_wilayaChoice = v;
        showState();
    }, QStringLiteral("Select a wilaya"));
    m_wilaya->setObjectName(QStringLiteral("wilayaDropdown"));
    column->addWidget(m_wilaya);

    const QString next = m_language == QLatin1String("ar")   ? QStringLiteral("التالي")
                         : m_language == QLatin1String("fr") ? QStringLiteral("Suivant")
                                                              : QStringLiteral("Next");
    m_next = makeOutlinedButton(next);
    m_next->setObjectName(QStringLiteral("nextButton"));
    column->addWidget(m_next);
    // The explicit this-> is needed because the local text named next hides the method of the same
    // name.
    connect(m_next, &QPushButton::clicked, this, [this] { this->next(); });
    showState();
}

// The two choices without a dropdown stay at their prompts, so at most one of these comparisons
// can hold.
bool CountrySignupScreen2::algeriaChosen() const
{
    return m_arabicChoice == QStringLiteral("الجزائر") || m_frenchChoice == QStringLiteral("Algérie")
        || m_englishChoice == QLatin1String("Algeria");
}

void CountrySignupScreen2::showState()
{
    // Hiding the list leaves m_wilayaChoice as it was: going from Algeria to another country and
    // back keeps the province.
    m_wilaya->setVisible(algeriaChosen());
}

void CountrySignupScreen2::next()
{
    // All three still at their prompts means nothing was picked. In French, picking "Algérie"
    // changes m_frenchChoice alone, and that is enough to pass.
    if (m_arabicChoice == kArabicCountryPrompt && m_frenchChoice == kFrenchCountryPrompt
        && m_englishChoice == kEnglishCountryPrompt) {
        showSnackBar(this, QStringLiteral("Please select country"));
        return;
    }
    // The province is demanded only for Algeria, the one case in which its list is visible.
    if (algeriaChosen() && m_wilayaChoice == kWilayaPrompt) {
        showSnackBar(this, QStringLiteral("الرجاء اختيار ولايتك"));
        return;
    }
    // The country is handed on as written in the page's language, for example "Algérie" from the
    // French list.
    const QString country = m_language == QLatin1String("ar")   ? m_arabicChoice
                            : m_language == QLatin1String("fr") ? m_frenchChoice
                                                                 : m_englishChoice;
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new PersonalSignupScreen(country, m_wilayaChoice));
}
