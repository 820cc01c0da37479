/*
 * Looks up the country of the connection while a loading indicator is shown, then either asks the
 * user to confirm it or offers the manual choice. Two flags, m_isLoading and m_question, decide
 * what is visible, and showState() turns them into widget state, so it has to follow each change
 * to them. The constructor builds all the widgets first and starts the lookup last. Yes leads on
 * to the next sign-up step, while No only switches this page to the manual choice.
 */
#include "screens/signup/country_signup_screen.h"

#include "common/spawn.h"
#include "resources/country_lookup.h"
#include "screens/signup/country_signup_screen2.h"
#include "screens/signup/personal_signup_screen.h"
#include "toolkit/progress_indicator.h"
#include "screens/signup/signup_widgets.h"
#include "screens/signup/wilaya_selection_screen.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One country's name in each of the page's three languages.
struct DisplayNames {
    QString arabic, french, english;
};

// The countries of the three editions as the geo-IP service names them.
std::optional<DisplayNames> displayNames(const QString& countryName)
{
    // The comparison is exact and case-sensitive, so another spelling counts as an unknown country
    // and leads to the manual choice.
    if (countryName == QLatin1String("Algeria"))
        return DisplayNames{QStringLiteral("الجزائر"), QStringLiteral("Algérie"), QStringLiteral("Algeria")};
    if (countryName == QLatin1String("France"))
        return DisplayNames{QStringLiteral("فرنسا"), QStringLiteral("France"), QStringLiteral("France")};
    // Both names share one set of texts: for "Western Sahara" the question names Morocco, and
    // Morocco is also what onYes() hands on.
    if (countryName == QLatin1String("Morocco") || countryName == QLatin1String("Western Sahara"))
        return DisplayNames{QStringLiteral("المغرب"), QStringLiteral("Maroc"), QStringLiteral("Morocco")};
    return std::nullopt;
}

// Only the bare codes match; a value such as "fr-FR" would get the English text.
QString byLanguage(const QString& language, const QString& arabic, const QString& french, const QString& english)
{
    if (language == QLatin1String("ar"))
        return arabic;
    if (language == QLatin1String("fr"))
        return french;
    return english;
}

} // namespace

CountrySignupScreen::CountrySignupScreen(QString language)
    : m_language(std::move(language))
{
    setObjectName(QStringLiteral("CountrySignupScreen"));
    const bool arabic = m_language == QLatin1String("ar");
    setRightToLeft(arabic);
    setTitle(byLanguage(m_language, QStringLiteral("اختر البلد"), QStringLiteral("Choisissez le pays"),
                        QStringLiteral("Select country")));

    // The order of insertion matters: showState() addresses the loading view as index 0 and the
    // form as index 1.
    m_stack = new QStackedWidget;

    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new toolkit::CircularProgressIndicator(loading, 36), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);

    // makeFormBody() hands back the column to fill through this pointer.
    QVBoxLayout* column = nullptr;
    QWidget* content = signup::makeFormBody(&column);
    m_questionBox = new QWidget;
    auto* questionLayout = new QVBoxLayout(m_questionBox);
    questionLayout->setContentsMargins(0, 24, 0, 0);
    questionLayout->setSpacing(24);
    m_questionLabel = new QLabel(m_questionBox);
    m_questionLabel->setObjectName(QStringLiteral("countryQuestion"));
    m_questionLabel->setAlignment(Qt::AlignCenter);
    m_questionLabel->setWordWrap(true);
    QFont questionFont = m_questionLabel->font();
    questionFont.setPixelSize(20);
    m_questionLabel->setFont(questionFont);
    questionLayout->addWidget(m_questionLabel);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    m_yes = signup::makeOutlinedButton(byLanguage(m_language, QStringLiteral("نعم"), QStringLiteral("Oui"),
                                                  QStringLiteral("Yes")));
    m_no = signup::makeOutlinedButton(byLanguage(m_language, QStringLiteral("لا"), QStringLiteral("Non"),
                                                 QStringLiteral("No")));
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    questionLayout->addLayout(buttons);
    column->addWidget(m_questionBox);
    // Built at once, even if the question is shown first, so showState() only has to switch
    // visibility and this widget never needs to be created later.
    m_manual = new CountrySignupScreen2(m_language);
    column->addWidget(m_manual);
    column->addStretch(1);
    m_stack->addWidget(content);
    setBody(m_stack);

    connect(m_yes, &QPushButton::clicked, this, [this] { onYes(); });
    connect(m_no, &QPushButton::clicked, this, [this] { onNo(); });
    // The first call puts the page in its loading state. It comes before the lookup because a
    // QCoro task starts running inside the call itself, up to its first suspension, and may touch
    // any of the widgets above.
    showState();
    velnor::spawn(_detectCountry(), QStringLiteral("Error detecting the country"));
}

QCoro::Task<> CountrySignupScreen::_detectCountry()
{
    // The user can leave while the lookup runs, which may destroy the page. After the co_await no
    // member may be touched until this pointer has been tested.
    QPointer<CountrySignupScreen> self(this);
    QCoro::Task<std::optional<QString>> lookingUp = lookUpCountryName(countryLookupConfig(), this);
    const std::optional<QString> detected = co_await std::move(lookingUp);
    if (!self)
        co_return;
    // A country outside the three editions (or none) cannot be confirmed: the
    // user chooses by hand, as after a failed lookup.
    const std::optional<DisplayNames> names = detected ? displayNames(*detected) : std::nullopt;
    // The name is kept as detected, next to its three display names. After "Western Sahara",
    // m_countryName still holds that text while m_englishName holds "Morocco".
    if (names) {
        m_countryName = *detected;
        m_arabicName = names->arabic;
        m_frenchName = names->french;
        m_englishName = names->english;
        m_question = true;
    } else {
        m_question = false;
    }
    // Cleared on both paths, so a lookup without a usable answer also ends the loading view.
    m_isLoading = false;
    showState();
}

// Applies the two flags to the widgets and can be called at any time. During loading m_question is
// still false, which marks the manual choice as visible, but the stack keeps the whole form out of
// sight.
void CountrySignupScreen::showState()
{
    appBar()->setVisible(!m_isLoading);
    m_stack->setCurrentIndex(m_isLoading ? 0 : 1);
    // Rebuilt on every call, even with empty names; that does not show, because the box is hidden
    // unless a country was recognised. For Morocco in English it reads "Are you from Morocco ?".
    m_questionLabel->setText(byLanguage(m_language,
                                        QString(QStringLiteral("هل أنت من ") + m_arabicName + QStringLiteral(" ؟")),
                                        QString(QStringLiteral("Êtes-vous de ") + m_frenchName + QStringLiteral(" ?")),
                                        QString(QStringLiteral("Are you from ") + m_englishName + QStringLiteral(" ?"))));
    m_questionBox->setVisible(m_question);
    m_manual->setVisible(!m_question);
}

void CountrySignupScreen::onYes()
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    // Algeria takes one step more, the choice of a province. The other countries go straight to
    // the personal step with an empty province. The country is passed by its English name whatever
    // the page's language.
    if (m_countryName == QLatin1String("Algeria"))
        nav->push(new WilayaSelectionScreen(QStringLiteral("Algeria")));
    else
        nav->push(new PersonalSignupScreen(m_englishName, QString()));
}

void CountrySignupScreen::onNo()
{
    // The detected names stay in place; only the flag changes. Nothing sets it again afterwards,
    // so the question does not return on this page.
    m_question = false;
    showState();
}
