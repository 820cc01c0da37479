/*
 * Collects the e-mail address and phone number, joins them with the values passed in from the
 * earlier steps and creates the account. signUpUser() runs the whole sequence: it checks the name,
 * freezes the input with arguments(), waits for the account, loads the user's data and then
 * replaces the routes with the shell. The page may be destroyed during any wait, so its members
 * are used again only after a test of a guarded pointer. m_isLoading drives the button's face
 * through showState().
 */
#include "screens/signup/emailphone_sign_up.h"

#include "common/log.h"
#include "common/spawn.h"
#include "resources/auth_methods.h"
#include "responsive/responsive_layout.h"
#include "toolkit/progress_indicator.h"
#include "screens/signup/signup_choices.h"
#include "screens/signup/signup_widgets.h"
#include "toolkit/navigator.h"
#include "toolkit/text_input.h"
#include "toolkit/theme.h"
#include "resources/session_data.h"
#include "utils/global_variables.h"
#include "utils/utils.h"
#include "widgets/text_field_input.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace signup;

namespace {

// A choice that still holds its list's prompt was never made.
QString chosen(const QString& value, const QString& prompt)
{
    // For example, a subject still equal to kSubjectPrompt becomes an empty text, while a real
    // subject passes unchanged.
    return value == prompt ? QString() : value;
}

// The colours become plain text in the style sheet, so this has to run again after each theme
// change.
void styleButton(QPushButton* button)
{
    const toolkit::Theme& t = toolkit::theme();
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                         " font-size: 16px; font-weight: 500; }")
                              .arg(QColor(Qt::white).name(), t.primary.name()));
}

} // namespace

// Many neighbouring parameters share a type, so two swapped arguments would still compile; keep
// the order in step with the caller. The name and password controllers belong to another page and
// are held in guarded pointers that turn null when they are destroyed. The e-mail and phone
// controllers are children of this page.
EmailphoneSignUp::EmailphoneSignUp(QString edition, QString wilaya, toolkit::TextEditingController* name,
                                   toolkit::TextEditingController* password, bool notStudentDZ, bool notStudentFR,
                                   bool notStudentMA, QString categoryDZ, QString categoryFR, QString streamDZ,
                                   QString subjectDZ, QString trackFR, QString categoryMA, QString firstYearStreamMA,
                                   QString secondYearStreamMA)
    : m_edition(std::move(edition))
    , m_wilaya(std::move(wilaya))
    , m_name(name)
    , m_password(password)
    , m_notStudentDZ(notStudentDZ)
    , m_notStudentFR(notStudentFR)
    , m_notStudentMA(notStudentMA)
    , m_categoryDZ(std::move(categoryDZ))
    , m_categoryFR(std::move(categoryFR))
    , m_streamDZ(std::move(streamDZ))
    , m_subjectDZ(std::move(subjectDZ))
    , m_trackFR(std::move(trackFR))
    , m_categoryMA(std::move(categoryMA))
    , m_firstYearStreamMA(std::move(firstYearStreamMA))
    , m_secondYearStreamMA(std::move(secondYearStreamMA))
    , m_email(new toolkit::TextEditingController(this))
    , m_phone(new toolkit::TextEditingController(this))
{
    setObjectName(QStringLiteral("EmailphoneSignUp"));
    // Only "FR" gets French texts and left-to-right layout; every other edition is laid out in
    // Arabic from right to left.
    const bool french = m_edition == QLatin1String("FR");
    setRightToLeft(!french);
    setTitle(french ? QStringLiteral("Email & Numéro de Téléphone") : QStringLiteral("البريد الالكتروني و رقم الهاتف"));

    QVBoxLayout* column = nullptr;
    QScrollArea* body = makeFormBody(&column);
    if (french) {
        m_emailField = new TextFieldInputEN(m_email, false, QStringLiteral("Email"),
                                            toolkit::TextInputType::EmailAddress);
        m_phoneField = new TextFieldInputEN(m_phone, false, QStringLiteral("Numéro de Téléphon (Optional)"),
                                            toolkit::TextInputType::Phone);
    } else {
        m_emailField = new TextFieldInput(m_email, false, QStringLiteral("البريد الالكتروني"),
                                          toolkit::TextInputType::EmailAddress);
        m_phoneField = new TextFieldInput(m_phone, false, QStringLiteral("رقم الهاتف (اختياري)"),
                                          toolkit::TextInputType::Phone);
    }
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_phoneField->setObjectName(QStringLiteral("phoneField"));
    column->addWidget(m_emailField);
    column->addWidget(m_phoneField);

    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("signUpButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFixedHeight(48);
    styleButton(m_button);
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, m_button,
            [button = m_button] { styleButton(button); });
    // A layout on the button itself centres the indicator on its face. showState() empties the
    // caption while the indicator is visible, so the two do not overlap.
    auto* face = new QHBoxLayout(m_button);
    face->setContentsMargins(0, 0, 0, 0);
    auto* busy = new toolkit::CircularProgressIndicator(m_button, 28);
    busy->setColor(Qt::white);
    m_buttonBusy = busy;
    face->addWidget(m_buttonBusy, 0, Qt::AlignCenter);
    column->addWidget(m_button);
    column->addStretch(1);
    setBody(body);

    // The click handler cannot wait for a coroutine, so the task is handed to spawn() with a text
    // describing the error.
    connect(m_button, &QPushButton::clicked, this,
            [this] { velnor::spawn(signUpUser(), QStringLiteral("Error creating the account")); });
    showState();
}

// Takes a snapshot of all input. E-mail, phone and name are trimmed, but the password is kept
// exactly as typed, since spaces may be part of it. A controller that no longer exists gives an
// empty text.
EmailphoneSignUp::Arguments EmailphoneSignUp::arguments() const
{
    Arguments a;
    a.country = m_edition;
    a.email = m_email->text().trimmed();
    a.password = m_password ? m_password->text() : QString();
    a.phone = m_phone->text().trimmed();
    a.username = m_name ? m_name->text().trimmed() : QString();
    // Only what belongs to the chosen category is stored: a stream or subject
    // picked under another category, and a list's prompt, become empty texts.
    if (m_edition == QLatin1String("DZ")) {
        // The year is 12 for every category of this edition. With kBacHelper and a chosen subject,
        // materialTeacher gets that subject and studentspeciality stays empty.
        a.year = 12;
        a.type = m_categoryDZ;
        a.teacher = m_notStudentDZ;
        if (m_categoryDZ == kBacStudent)
            a.studentspeciality = m_streamDZ;
        if (m_categoryDZ == kTeacher || m_categoryDZ == kBacHelper)
            a.materialTeacher = chosen(m_subjectDZ, kSubjectPrompt);
        a.wilaya = m_wilaya;
    } else if (m_edition == QLatin1String("MA")) {
        // kFirstYearMA gives 11 and any other category 12. Each of the two year categories reads
        // its own stream list, so a stream left over from the other list is not stored; the
        // remaining categories leave the field empty.
        a.year = m_categoryMA == kFirstYearMA ? 11 : 12;
        a.type = m_categoryMA;
        a.teacher = m_notStudentMA;
        if (m_categoryMA == kFirstYearMA)
            a.studentspeciality = chosen(m_firstYearStreamMA, kFirstYearStreamPrompt);
        else if (m_categoryMA == kSecondYearMA)
            a.studentspeciality = chosen(m_secondYearStreamMA, kSecondYearStreamPrompt);
        // No province is taken for this edition; the field carries the country's name instead.
        a.wilaya = QStringLiteral("Morocco");
    } else {
        // Handles every edition other than "DZ" and "MA". Both school years share one track list,
        // so kFirstYearFR with a chosen track gives year 11 and that track.
        a.year = m_categoryFR == kFirstYearFR ? 11 : 12;
        a.type = m_categoryFR;
        a.teacher = m_notStudentFR;
        if (m_categoryFR == kFirstYearFR || m_categoryFR == kFinalYearFR)
            a.studentspeciality = chosen(m_trackFR, kTrackPrompt);
        a.wilaya = QStringLiteral("France");
    }
    return a;
}

// Must follow a change of m_isLoading for the button to show it: either the caption or the
// indicator, never both.
void EmailphoneSignUp::showState()
{
    const bool french = m_edition == QLatin1String("FR");
    m_button->setText(m_isLoading ? QString() : (french ? QStringLiteral("S'inscrire") : QStringLiteral("انشاء حساب")));
    m_buttonBusy->setVisible(m_isLoading);
}

QCoro::Task<> EmailphoneSignUp::signUpUser()
{
    // There is no suspension point between this test and the line that sets the flag, so two quick
    // taps cannot both get through.
    if (m_isLoading)
        co_return;
    const QString name = m_name ? m_name->text() : QString();
    // A missing name controller counts as an empty name and stops here as well. Both name checks
    // run before the flag is set, so leaving early needs no clean-up.
    if (name.trimmed().isEmpty()) {
        showSnackBar(this, QStringLiteral("il faut ajouter un nom d'utilisateur"));
        co_return;
    }
    if (signup::containsNumbers(name)) {
        showSnackBar(this, QStringLiteral("Le nom d'utilisateur ne doit contenir que des lettres"));
        co_return;
    }
    m_isLoading = true;
    showState();

    QPointer<EmailphoneSignUp> self(this);
    // Taken before the first wait: text edited while the request runs, or a controller destroyed
    // meanwhile, does not change what is sent.
    const Arguments a = arguments();
    const AuthMethods auth;
    // Password, phone and studentspeciality are all texts standing side by side, so a swapped pair
    // would go unnoticed by the compiler.
    QCoro::Task<Outcome> creating = auth.signUpUser(a.country, a.email, a.year, a.materialTeacher, a.password, a.phone,
                                                    a.studentspeciality, a.teacher, a.type, a.username, a.wilaya);
    const Outcome answer = co_await std::move(creating);
    // Logged before the page is tested, so the failure is recorded even if the user has left.
    if (!answer)
        velnor::logLine(QStringLiteral("Error creating the account: ") + answer.failure().text());
    if (!self)
        co_return;
    m_isLoading = false;
    if (!answer) {
        // Brings the caption back, so the user can correct the input and try again. The typed
        // texts are still in the fields.
        showState();
        showSnackBar(this, failureText(answer.failure(), editionLanguage(m_edition)));
        co_return;
    }
    // What start-up prepares for a signed-in account, before the shell is built.
    try {
        co_await fetchUserDATAStrict(QStringLiteral("Error fetching user country: "));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching user country: ") + velnor::currentExceptionText());
    }
    // Stands after the handler and runs whether or not the fetch succeeded; C++ does not allow
    // co_await inside a catch block.
    co_await prepareAccountSession();
    // The page may have gone during either of the last two waits. The session is prepared even
    // then; only the navigation is skipped.
    if (!self)
        co_return;
    // The shell replaces every route: back must not lead into the sign-up steps.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->pushAndRemoveUntil(new ResponsiveLayout);
}
