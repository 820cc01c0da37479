/*
 * Shows the login form in a given language and signs the user in. The constructor builds the form
 * once and connects its three buttons; applyTheme colours it at the start and again after each
 * theme change. A login runs as a coroutine: loginUser marks the page as busy, waits for the
 * answer, loads the account's data and then puts the main layout in place of the navigator's
 * pages. The page can be deleted during those waits, so a guarded pointer is checked before its
 * members are used again.
 */
#include "screens/login_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "resources/auth_methods.h"
#include "responsive/responsive_layout.h"
#include "screens/forgot_password_screen.h"
#include "screens/signup/country_signup_screen.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "resources/session_data.h"
#include "utils/global_variables.h"
#include "utils/utils.h"
#include "widgets/app_logo.h"
#include "toolkit/progress_indicator.h"
#include "widgets/text_field_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Filled by position in loginTextsFor. The fields share one type, so strings in the wrong order
// would still compile.
struct LoginTexts {
    QString email, password, forgot, login, question, signUp;
};

// The page's texts by device language; they keep their spaces as written.
LoginTexts loginTextsFor(const QString& language)
{
    if (language == QLatin1String("ar"))
        return {QStringLiteral("البريد الالكتروني"), QStringLiteral("كلمة السر"), QStringLiteral("نسيت كلمة السر؟"),
                QStringLiteral("تسجيل الدخول"), QStringLiteral(" ليس لديك حساب ؟ "), QStringLiteral(" انشاء حساب")};
    if (language == QLatin1String("fr"))
        return {QStringLiteral("Email"), QStringLiteral("Mot de passe"), QStringLiteral("Mot de passe oublié ?"),
                QStringLiteral("Se connecter"), QStringLiteral(" Vous n'avez pas de compte ?  "),
                QStringLiteral("S'inscrire")};
    // English also serves any language other than "ar" and "fr", including an empty one.
    return {QStringLiteral("Email"), QStringLiteral("Password"), QStringLiteral("Forgot password?"),
            QStringLiteral("Login"), QStringLiteral("Don't have an account?  "), QStringLiteral(" Sign up")};
}

constexpr int kButtonHeight = 48;
constexpr int kNarrowMargin = 32;
constexpr int kWideWindow = 600;

// Holds the page's column with free space on each side: a third of the width
// when it is over 600 pixels, else 32 pixels. The free space is not a minimum
// size, so the window can still be made narrower.
class SideMargins : public QWidget {
public:
    // Takes the column as its child, so Qt deletes the two together. There is no layout;
    // resizeEvent places the column.
    explicit SideMargins(QWidget* column)
        : m_column(column)
    {
        column->setParent(this);
    }

    // Without a layout Qt would not ask the column for its size, so both hints are passed on by
    // hand.
    QSize minimumSizeHint() const override { return {0, m_column->minimumSizeHint().height()}; }
    QSize sizeHint() const override { return m_column->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int w = width();
        // The limit itself counts as narrow: at 600 the sides are 32 and the column is 536 wide,
        // at 601 the sides jump to 200 and the column gets 201.
        const int side = w > kWideWindow ? w / 3 : kNarrowMargin;
        // Below 64 pixels the two margins are wider than the window; qMax then gives the column
        // width 0 instead of a negative one.
        m_column->setGeometry(side, 0, qMax(0, w - 2 * side), height());
    }

private:
    QWidget* m_column;
};

} // namespace

LoginScreen::LoginScreen(QString language, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_language(std::move(language))
    , m_emailController(new toolkit::TextEditingController(this))
    , m_passwordController(new toolkit::TextEditingController(this))
    , m_column(new QWidget)
{
    setObjectName(QStringLiteral("loginScreen"));
    const bool arabic = m_language == QLatin1String("ar");
    setRightToLeft(arabic);
    // Uses the member, because the language parameter has already been moved from.
    const LoginTexts texts = loginTextsFor(m_language);

    // The branches differ only in the class of the fields; a change to the arguments belongs in
    // both.
    if (arabic) {
        m_email = new TextFieldInput(m_emailController, false, texts.email, toolkit::TextInputType::EmailAddress);
        m_password = new TextFieldInput(m_passwordController, true, texts.password, toolkit::TextInputType::Text);
    } else {
        m_email = new TextFieldInputEN(m_emailController, false, texts.email, toolkit::TextInputType::EmailAddress);
        m_password = new TextFieldInputEN(m_passwordController, true, texts.password, toolkit::TextInputType::Text);
    }
    m_email->setObjectName(QStringLiteral("emailField"));
    m_password->setObjectName(QStringLiteral("passwordField"));

    m_forgotLink = new QPushButton(texts.forgot);
    m_forgotLink->setObjectName(QStringLiteral("forgotPasswordLink"));
    m_forgotLink->setFlat(true);
    m_forgotLink->setCursor(Qt::PointingHandCursor);

    // Kept because setLoading empties the button and has to restore its text afterwards.
    m_loginLabel = texts.login;
    m_loginButton = new QPushButton(texts.login);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setCursor(Qt::PointingHandCursor);
    m_loginButton->setFixedHeight(kButtonHeight);
    m_loginProgress = new toolkit::CircularProgressIndicator(m_loginButton, 24);
    m_loginProgress->setColor(Qt::white);
    // The layout centres the indicator on the button, where the text stands otherwise. The
    // button's fixed height keeps the form from moving when one replaces the other.
    auto* progressLayout = new QHBoxLayout(m_loginButton);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(m_loginProgress, 0, Qt::AlignCenter);
    m_loginProgress->hide();

    m_question = new QLabel(texts.question);
    m_question->setObjectName(QStringLiteral("accountQuestion"));
    m_question->setAlignment(Qt::AlignCenter);

    m_signUpButton = new QPushButton(texts.signUp);
    m_signUpButton->setObjectName(QStringLiteral("signUpButton"));
    m_signUpButton->setCursor(Qt::PointingHandCursor);
    m_signUpButton->setFixedHeight(kButtonHeight);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Equal stretches above and below centre the form in whatever height is left over.
    column->addStretch(2);
    column->addWidget(new AppLogo(64), 0, Qt::AlignHCenter);
    column->addSpacing(64);
    column->addWidget(m_email);
    column->addSpacing(24);
    column->addWidget(m_password);
    column->addSpacing(12);
    // The link sits on the right whichever way the page runs.
    column->addWidget(m_forgotLink, 0, Qt::AlignRight | Qt::AlignAbsolute);
    column->addSpacing(24);
    column->addWidget(m_loginButton);
    column->addSpacing(12);
    column->addWidget(m_question);
    column->addSpacing(12);
    column->addWidget(m_signUpButton);
    column->addStretch(2);
    // m_column was created without a parent; it gets its owner here.
    setBody(new SideMargins(m_column));

    // A click handler cannot await, so the coroutine is handed to spawn. Further clicks during a
    // login end at the check of m_isLoading.
    connect(m_loginButton, &QPushButton::clicked, this, [this] { velnor::spawn(loginUser()); });
    connect(m_forgotLink, &QPushButton::clicked, this, [this] {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new ForgotPasswordScreen(m_language));
    });
    connect(m_signUpButton, &QPushButton::clicked, this, [this] {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new CountrySignupScreen(m_language));
    });

    // The first call is made by hand, since the signal only reports later changes.
    applyTheme();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, [this] { applyTheme(); });
}

// setStyleSheet replaces the whole sheet of a widget, so each one is written out in full; a rule
// set elsewhere on these widgets would be lost at the next theme change.
void LoginScreen::applyTheme()
{
    const toolkit::Theme& t = toolkit::theme();
    m_forgotLink->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 4px;"
                                               " font-size: 14px; }")
                                    .arg(t.primary.name()));
    m_loginButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                " border-radius: 4px; font-size: 16px; font-weight: 500; }")
                                     .arg(t.primary.name()));
    m_question->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 14px; }").arg(t.bodyLarge.name()));
    // One arg call fills both places marked %1, so text and border share the primary colour.
    m_signUpButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1;"
                                                 " border: 1px solid %1; border-radius: 4px; font-size: 16px; }")
                                      .arg(t.primary.name()));
}

// Keeps the flag, the button's text and the indicator in step. The button stays enabled; it is
// loginUser that turns repeated clicks away.
void LoginScreen::setLoading(bool loading)
{
    m_isLoading = loading;
    m_loginButton->setText(loading ? QString() : m_loginLabel);
    m_loginProgress->setVisible(loading);
}

QCoro::Task<> LoginScreen::loginUser()
{
    if (m_isLoading)
        co_return;
    QPointer<LoginScreen> self(this);
    // Set before the first co_await. Until then no other event can run, so two quick clicks cannot
    // both pass the check above.
    setLoading(true);
    // Blanks around the address are dropped, but the password goes out exactly as typed, since
    // spaces can belong to it.
    const QString email = m_emailController->text().trimmed();
    const QString password = m_passwordController->text();
    const AuthMethods auth;
    const Outcome answer = co_await auth.loginUser(email, password);
    // Logged before the check of self because it needs nothing from the page: a failure is
    // recorded even if the page has gone.
    if (!answer)
        velnor::logLine(QStringLiteral("Error signing in: ") + answer.failure().text());
    if (!self)
        co_return;
    if (!answer) {
        // Frees the button for another try; the controllers keep what was typed.
        setLoading(false);
        showSnackBar(this, failureText(answer.failure(), this));
        co_return;
    }
    // What start-up prepares for a signed-in account, before the shell is
    // built: the user's values, the promoted courses and the advertising.
    try {
        // The user is signed in by now, so a failure here is logged and the login goes on. No
        // member is used from here to the next check of self.
        co_await fetchUserDATA();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching user country: ") + velnor::currentExceptionText());
    }
    co_await prepareAccountSession();
    // Two more waits have passed since the last check, so the page may have gone in the meantime.
    if (!self)
        co_return;
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->pushAndRemoveUntil(new ResponsiveLayout(), {});
    // The page has left the navigator and is deleted on a later turn of the loop.
    setLoading(false);
}

QCoro::Task<> LoginScreen::fetchUserDATA()
{
    // Passes the inner task on without awaiting it; loginUser awaits it, and an exception it
    // throws lands in the catch there.
    return fetchUserDATAStrict(QStringLiteral("Error fetching user country: "));
}
