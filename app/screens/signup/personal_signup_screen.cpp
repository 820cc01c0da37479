/*
 * Derives a three-way edition code from the country name once, in the constructor, and builds a
 * form that holds only the widgets of that edition. The drop-down callbacks write each pick into a
 * member string and then call showState(), which asks secondDropdown() which follow-up box fits
 * the current strings. The button runs next(): refusal() checks the collected state, and its text
 * either goes to a snack bar or, when empty, lets the next screen be pushed. The strings are the
 * single source of truth; the boxes are shown or hidden from them.
 */
#include "screens/signup/personal_signup_screen.h"

#include "screens/signup/emailphone_sign_up.h"
#include "screens/signup/signup_choices.h"
#include "screens/signup/signup_widgets.h"
#include "toolkit/navigator.h"
#include "toolkit/text_input.h"
#include "utils/utils.h"
#include "widgets/text_field_input.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace signup;

namespace {

// Compares the whole text, case included, with the Arabic, French and English names, so "Maroc"
// gives "MA" but "maroc" gives "FR". The names must stay equal to the entries of the country lists
// in signup_choices.cpp; a spelling changed in only one place would turn that country into the
// French edition without any error.
QString editionOf(const QString& country)
{
    static const QStringList algeria{QStringLiteral("الجزائر"), QStringLiteral("Algérie"), QStringLiteral("Algeria")};
    static const QStringList morocco{QStringLiteral("المغرب"), QStringLiteral("Maroc"), QStringLiteral("Morocco")};
    if (algeria.contains(country))
        return QStringLiteral("DZ");
    if (morocco.contains(country))
        return QStringLiteral("MA");
    return QStringLiteral("FR");   // "فرنسا", "France", and any text not known
}

} // namespace

// Each choice starts at the first entry of its list. That is a prompt which refusal() can
// recognise, except for m_streamDZ: the Algerian streams have no prompt, so a student who leaves
// that box alone keeps the first real stream.
PersonalSignupScreen::PersonalSignupScreen(QString country, QString wilaya)
    : m_country(std::move(country))
    , m_wilaya(std::move(wilaya))
    , m_name(new toolkit::TextEditingController(this))
    , m_password(new toolkit::TextEditingController(this))
    , m_categoryDZ(algerianCategories().first())
    , m_categoryFR(frenchCategories().first())
    , m_categoryMA(moroccanCategories().first())
    , m_streamDZ(algerianStreams().first())
    , m_subjectDZ(algerianSubjects().first())
    , m_trackFR(frenchTracks().first())
    , m_firstYearStreamMA(moroccanFirstYearStreams().first())
    , m_secondYearStreamMA(moroccanSecondYearStreams().first())
{
    setObjectName(QStringLiteral("PersonalSignupScreen"));
    // The edition has to be known before buildForm(), which picks language, direction and widgets
    // by it, and the boxes have to exist before showState() can hide the ones not needed.
    m_edition = editionOf(m_country);
    buildForm();
    showState();
}

// The signup:: qualifier is needed: inside the class the plain name finds this member first, and
// the function would call itself without end.
bool PersonalSignupScreen::containsNumbers(const QString& text)
{
    return signup::containsNumbers(text);
}

// Creates the drop-downs of one edition only; the box pointers of the others stay nullptr, so code
// that walks over the boxes must test each one.
void PersonalSignupScreen::buildForm()
{
    const bool french = m_edition == QLatin1String("FR");
    setRightToLeft(!french);
    setTitle(french ? QStringLiteral("Informations d'utilisateur") : QStringLiteral("معلومات المستخدم"));

    QVBoxLayout* column = nullptr;
    QScrollArea* body = makeFormBody(&column);
    // Makes a callback bound to one member string. The field pointer is captured by value and
    // points into this screen, so the callback may only run while the screen exists.
    auto redraw = [this](QString* field) {
        return [this, field](const QString& v) {
            *field = v;
            showState();
        };
    };
    // The category does not use redraw because a new category must also update the not-student
    // flag of its edition.
    auto category = [this](const QString& v) { chooseCategory(v); };

    if (m_edition == QLatin1String("DZ")) {
        m_category = new DropdownButtonInputAR(m_categoryDZ, algerianCategories(), category,
                                               QStringLiteral("فئة المستخدم"));
        m_streamDZBox = new DropdownButtonInputAR(m_streamDZ, algerianStreams(), redraw(&m_streamDZ), QString());
        m_subjectDZBox = new DropdownButtonInputAR(m_subjectDZ, algerianSubjects(), redraw(&m_subjectDZ), QString());
    } else if (m_edition == QLatin1String("MA")) {
        m_category = new DropdownButtonInputAR(m_categoryMA, moroccanCategories(), category,
                                               QStringLiteral("فئة المستخدم"));
        m_firstYearMABox = new DropdownButtonInputAR(m_firstYearStreamMA, moroccanFirstYearStreams(),
                                                     redraw(&m_firstYearStreamMA), QString());
        m_secondYearMABox = new DropdownButtonInputAR(m_secondYearStreamMA, moroccanSecondYearStreams(),
                                                      redraw(&m_secondYearStreamMA), QString());
    } else {
        m_category = new DropdownButtonInputEN(m_categoryFR, frenchCategories(), category,
                                               QStringLiteral("فئة الطالب"));
        m_trackFRBox = new DropdownButtonInputEN(m_trackFR, frenchTracks(), redraw(&m_trackFR),
                                                 QStringLiteral("فئة الطالب"));
    }
    m_category->setObjectName(QStringLiteral("categoryDropdown"));
    column->addWidget(m_category);
    // At most two of the five pointers are set: two for "DZ" and "MA", one for "FR". Both boxes
    // then carry the same object name, so a lookup by name may find the hidden one;
    // secondDropdown() gives the one in force.
    for (DropdownButtonInput* box : {m_streamDZBox, m_subjectDZBox, m_trackFRBox, m_firstYearMABox, m_secondYearMABox})
        if (box) {
            box->setObjectName(QStringLiteral("secondDropdown"));
            column->addWidget(box);
        }

    if (french) {
        m_nameField = new TextFieldInputEN(m_name, false, QStringLiteral("Nom d'utilisateur"),
                                           toolkit::TextInputType::Text);
        m_passwordField = new TextFieldInputEN(m_password, true, QStringLiteral("Mot de passe"),
                                               toolkit::TextInputType::Text);
    } else {
        m_nameField = new TextFieldInput(m_name, false, QStringLiteral("الاسم"), toolkit::TextInputType::Text);
        m_passwordField = new TextFieldInput(m_password, true, QStringLiteral("كلمة سر"), toolkit::TextInputType::Text);
    }
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    column->addWidget(m_nameField);
    column->addWidget(m_passwordField);

    m_next = makeOutlinedButton(french ? QStringLiteral("Suivant") : QStringLiteral("التالي"));
    m_next->setObjectName(QStringLiteral("nextButton"));
    column->addWidget(m_next);
    // Takes up the spare height, so the rows stay together at the top of the page.
    column->addStretch(1);
    setBody(body);
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });
}

// Works from the stored category strings, not from the widgets. In "DZ" a teacher and a helper
// share the subject box, while the same two categories in "MA" have no second box and give
// nullptr.
DropdownButtonInput* PersonalSignupScreen::secondDropdown() const
{
    if (m_edition == QLatin1String("DZ")) {
        if (m_categoryDZ == kBacStudent)
            return m_streamDZBox;
        if (m_categoryDZ == kTeacher || m_categoryDZ == kBacHelper)
            return m_subjectDZBox;
        return nullptr;
    }
    if (m_edition == QLatin1String("MA")) {
        if (m_categoryMA == kFirstYearMA)
            return m_firstYearMABox;
        if (m_categoryMA == kSecondYearMA)
            return m_secondYearMABox;
        return nullptr;
    }
    if (m_categoryFR == kFirstYearFR || m_categoryFR == kFinalYearFR)
        return m_trackFRBox;
    return nullptr;
}

// Shows the box in force and hides the others; when secondDropdown() gives nullptr, no box equals
// it and all are hidden. Must run after the boxes are in the layout, since setVisible(true) on a
// widget without a parent would open it as a window.
void PersonalSignupScreen::showState()
{
    DropdownButtonInput* shown = secondDropdown();
    for (DropdownButtonInput* box : {m_streamDZBox, m_subjectDZBox, m_trackFRBox, m_firstYearMABox, m_secondYearMABox})
        if (box)
            box->setVisible(box == shown);
}

// Updates the category and the not-student flag of the current edition together, so the two cannot
// disagree after a pick; the flags of the other editions stay false.
void PersonalSignupScreen::chooseCategory(const QString& category)
{
    // What was picked under an earlier category stays; the last step decides
    // what of it belongs to the account.
    if (m_edition == QLatin1String("DZ")) {
        m_categoryDZ = category;
        // In "DZ" one category counts as student, so kBacStudent gives false and kTeacher gives
        // true; "MA" and "FR" each have two student years.
        m_notStudentDZ = category != kBacStudent;
    } else if (m_edition == QLatin1String("MA")) {
        m_categoryMA = category;
        m_notStudentMA = category != kFirstYearMA && category != kSecondYearMA;
    } else {
        m_categoryFR = category;
        m_notStudentFR = category != kFirstYearFR && category != kFinalYearFR;
    }
    showState();
}

// The checks run in a fixed order and the first failure wins: a name "Ali2" with an empty password
// reports the digit, not the password. Changes nothing, so it can be called again after each
// correction.
QString PersonalSignupScreen::refusal() const
{
    const QString name = m_name->text();
    // Trims a copy for the test only: a name of spaces counts as empty, while the controller keeps
    // the text as typed.
    if (name.trimmed().isEmpty())
        return QStringLiteral("il faut ajouter un nom d'utilisateur");
    if (containsNumbers(name))
        return QStringLiteral("Le nom d'utilisateur ne doit contenir que des lettres");
    // Counts UTF-16 units of the untrimmed text: five letters are refused, six pass, and spaces
    // count too.
    if (m_password->text().size() < 6)
        return QStringLiteral("Le mot de passe doit contenir au moins 6 caractères");
    const bool dz = m_edition == QLatin1String("DZ");
    const bool ma = m_edition == QLatin1String("MA");
    const bool fr = m_edition == QLatin1String("FR");
    // Both Arabic editions start from the same prompt constant, so one message serves them.
    if ((dz && m_categoryDZ == kArabicCategoryPrompt) || (ma && m_categoryMA == kArabicCategoryPrompt))
        return QStringLiteral("الرجاء اختيار فئة المستخدم");
    // A stream still at its prompt matters only under the category that shows its box; a Moroccan
    // teacher passes with both streams untouched.
    if (ma
        && ((m_categoryMA == kFirstYearMA && m_firstYearStreamMA == kFirstYearStreamPrompt)
            || (m_categoryMA == kSecondYearMA && m_secondYearStreamMA == kSecondYearStreamPrompt)))
        return QStringLiteral("الرجاء اختيار تخصصك");
    if (fr && m_categoryFR == kFrenchCategoryPrompt)
        return QStringLiteral("Veuillez sélectionner une catégorie d'utilisateur");
    if (fr && (m_categoryFR == kFirstYearFR || m_categoryFR == kFinalYearFR) && m_trackFR == kTrackPrompt)
        return QStringLiteral("Sélectionner la voie");
    return QString();
}

// On a refusal the screen stays as it is and nothing is pushed. Otherwise the values of all three
// editions are handed on, those of the unused ones still at their initial state, and the name and
// password go as controller pointers rather than as copied text.
void PersonalSignupScreen::next()
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        showSnackBar(this, refused);
        return;
    }
    // Without a navigator above this screen the press has no effect.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new EmailphoneSignUp(
            m_edition, m_wilaya, m_name, m_password, m_notStudentDZ, m_notStudentFR, m_notStudentMA, m_categoryDZ,
            m_categoryFR, m_streamDZ, m_subjectDZ, m_trackFR, m_categoryMA, m_firstYearStreamMA, m_secondYearStreamMA));
}
