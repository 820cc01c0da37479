// The login page: texts by device language, sign-in failures and success.
#include "screens/login_screen.h"

#include "app_fixture.h"

#include "cloud/app.h"
#include "common/log.h"
#include "my_app.h"
#include "responsive/responsive_layout.h"
#include "screens/forgot_password_screen.h"
#include "screens/signup/country_signup_screen.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"
#include "toolkit/progress_indicator.h"
#include "widgets/text_field_input.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::AppFixture;
using testing_support::waitUntil;

namespace {

class LoginScreenTest : public AppFixture {
protected:
    // T defaults to QWidget for callers that only need geometry. The result is null when no child
    // has both that name and that type.
    template <typename T = QWidget>
    static T* part(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    static void type(QWidget* page, const char* field, const QString& text)
    {
        auto* edit = part<QLineEdit>(page, field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    static void tap(QWidget* page, const char* button)
    {
        QTest::mouseClick(part<QPushButton>(page, button), Qt::LeftButton);
    }

    // The login page as the root view shows it to a signed-out user.
    LoginScreen* rootLogin()
    {
        // Null comes back when the signed-out state does not arrive in time or the home is some
        // other widget, so callers check the result before use.
        auto* myApp = new MyApp;
        nav->push(myApp);
        if (!waitUntil([&] { return myApp->homeKind() == MyApp::Home::SignedOut; }))
            return nullptr;
        return qobject_cast<LoginScreen*>(myApp->home());
    }
};

} // namespace

TEST_F(LoginScreenTest, TextsAndFieldsFollowTheDeviceLanguage)
{
    // The spaces at the ends of question and signUp are part of the expected text. The de row
    // repeats the English one, which checks the fallback for a language without its own texts.
    const struct {
        const char* language;
        bool arabicFields;
        QString email, password, forgot, login, question, signUp;
    } cases[] = {
        {"ar", true, "البريد الالكتروني", "كلمة السر", "نسيت كلمة السر؟", "تسجيل الدخول", " ليس لديك حساب ؟ ",
         " انشاء حساب"},
        {"fr", false, "Email", "Mot de passe", "Mot de passe oublié ?", "Se connecter",
         " Vous n'avez pas de compte ?  ", "S'inscrire"},
        {"en", false, "Email", "Password", "Forgot password?", "Login", "Don't have an account?  ", " Sign up"},
        {"de", false, "Email", "Password", "Forgot password?", "Login", "Don't have an account?  ", " Sign up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        auto* page = new LoginScreen(QString::fromLatin1(c.language));
        nav->push(page);
        auto* email = part<TextFieldInput>(page, "emailField");
        auto* password = part<TextFieldInput>(page, "passwordField");
        ASSERT_TRUE(email && password);
        // The cast gives null for a field that is not a TextFieldInputEN, so Arabic must not use
        // that class and the other languages must.
        EXPECT_EQ(qobject_cast<TextFieldInputEN*>(email) == nullptr, c.arabicFields);
        EXPECT_EQ(qobject_cast<TextFieldInputEN*>(password) == nullptr, c.arabicFields);
        EXPECT_EQ(email->hintText(), c.email);
        EXPECT_EQ(password->hintText(), c.password);
        EXPECT_FALSE(email->isPass());
        EXPECT_TRUE(password->isPass());
        EXPECT_EQ(email->textInputType(), toolkit::TextInputType::EmailAddress);
        EXPECT_EQ(part<QPushButton>(page, "forgotPasswordLink")->text(), c.forgot);
        EXPECT_EQ(part<QPushButton>(page, "loginButton")->text(), c.login);
        EXPECT_EQ(part<QLabel>(page, "accountQuestion")->text(), c.question);
        EXPECT_EQ(part<QPushButton>(page, "signUpButton")->text(), c.signUp);
        EXPECT_EQ(page->layoutDirection(), c.arabicFields ? Qt::RightToLeft : Qt::LeftToRight);
        nav->pop();
        settle();
    }
}

TEST_F(LoginScreenTest, ColumnKeepsAThirdOfAWideWindowFreeOnEachSide)
{
    auto* page = new LoginScreen(QStringLiteral("en"));
    nav->push(page);
    // Expected margin for each window width: a third for the two wide ones, where integer division
    // gives 426 for 1280, and a fixed 32 for 600 and 420.
    const struct {
        int width;
        int side;
    } cases[] = {{1280, 1280 / 3}, {900, 300}, {600, 32}, {420, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 720);
        settle();
        auto* email = part(page, "emailField");
        const int left = email->mapTo(page, QPoint(0, 0)).x();
        EXPECT_EQ(left, c.side);
        // The right margin is what the left margin and the field leave over: at 1280 that is 1280
        // - 426 - 428 = 426, so the field takes the pixels lost to rounding.
        EXPECT_EQ(page->width() - left - email->width(), c.side);
    }
}

TEST_F(LoginScreenTest, FailedSignInShowsTheAnswerAndKeepsThePage)
{
    // Signing in and out again leaves an account for the wrong-password row to hit, with nobody
    // signed in, which rootLogin() needs to reach the signed-out home.
    signIn(QStringLiteral("amina@example.com"));
    cloud::blockingWait(cloud::auth()->signOut());
    // The page reads one short line; the log keeps the failure's code.
    const struct {
        // A wrong password and an unknown account share one answer on the page; only the logged
        // codes tell them apart.
        const char* name;
        QString email, password, answerStart, logged;
    } cases[] = {
        {"empty password", "amina@example.com", "", "Please enter all the fields", "[app/empty-fields]"},
        {"empty e-mail", "", "secret1", "Please enter all the fields", "[app/empty-fields]"},
        {"wrong password", "amina@example.com", "not-the-password", "Wrong e-mail or password",
         "[auth/wrong-password]"},
        {"unknown account", "nobody@example.com", "secret1", "Wrong e-mail or password", "[auth/user-not-found]"},
    };
    LoginScreen* login = rootLogin();
    ASSERT_NE(login, nullptr);
    // The login page is the home inside the root view, so the route to compare with is the root
    // view and not the page.
    QWidget* root = nav->top();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The history starts afresh in each row, or the count of 1 below would include earlier
        // answers.
        toolkit::clearSnackBarHistory();
        velnor::LogCapture log;
        type(login, "emailField", c.email);
        type(login, "passwordField", c.password);
        tap(login, "loginButton");
        // An empty field may be refused before tap() returns. A second tap would then start a new
        // attempt and add a second answer, so it is sent only while loading.
        if (login->isLoading())
            tap(login, "loginButton");   // ignored while the first sign-in runs
        ASSERT_TRUE(waitUntil([&] { return !login->isLoading(); }));
        settle();
        ASSERT_EQ(toolkit::snackBarHistory().size(), 1);
        EXPECT_EQ(toolkit::snackBarHistory().first(), c.answerStart);
        EXPECT_TRUE(log.contains("Error signing in: " + c.logged)) << log.joined().toStdString();
        // Every text contains the empty string, so the check would fail for the row without a
        // password.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(log.contains(c.password)) << "no password in the log";
        }
        EXPECT_EQ(part<QPushButton>(login, "loginButton")->text(), QStringLiteral("Login"));
        EXPECT_FALSE(part<toolkit::CircularProgressIndicator>(login, "progressIndicator")->isVisible());
        EXPECT_EQ(part<QLineEdit>(login, "emailField")->text(), c.email);
        EXPECT_EQ(part<QLineEdit>(login, "passwordField")->text(), c.password);
        EXPECT_EQ(nav->top(), root);
        EXPECT_FALSE(cloud::auth()->currentUser().has_value());
    }
}

TEST_F(LoginScreenTest, SuccessReplacesEveryRouteWithTheShellAndLoadsTheUser)
{
    // The password ends with a space: it is sent as typed, while the e-mail is trimmed.
    const QString uid = signIn(QStringLiteral("amina@example.com"), QStringLiteral("secret1 "));
    cloud::blockingWait(cloud::auth()->signOut());
    LoginScreen* login = rootLogin();
    ASSERT_NE(login, nullptr);
    // The page is deleted during the test once the shell replaces it; after that only this guarded
    // pointer may be used.
    QPointer<LoginScreen> page = login;
    velnor::LogCapture log;

    type(login, "emailField", QStringLiteral("  amina@example.com \t"));
    type(login, "passwordField", QStringLiteral("secret1 "));
    tap(login, "loginButton");
    // The loading checks come before any wait, because the sign-in finishes through the event loop
    // and the loading state is gone afterwards.
    EXPECT_TRUE(login->isLoading());
    EXPECT_TRUE(part<QPushButton>(login, "loginButton")->text().isEmpty());
    EXPECT_TRUE(part<toolkit::CircularProgressIndicator>(login, "progressIndicator")->isVisibleTo(login)) << "the button shows progress";

    // The shell has to be the top route itself. The root view also shows a shell as its home when
    // signed in, but that would leave the root view on the stack.
    ASSERT_TRUE(waitUntil([&] { return topAs<ResponsiveLayout>() != nullptr; }));
    EXPECT_EQ(nav->depth(), 1) << "nothing is left to go back to";
    EXPECT_FALSE(nav->maybePop());
    EXPECT_EQ(cloud::auth()->currentUser()->uid, uid);

    // The user's document is loaded while the shell shows; the sign-up format
    // has no device token, which one line reports after every value is set.
    ASSERT_TRUE(waitUntil([] { return session().year() == 12; }));
    EXPECT_EQ(session().uid(), uid);
    EXPECT_EQ(session().country(), QStringLiteral("DZ"));
    EXPECT_EQ(session().wilaya(), QStringLiteral("16- الجزائر"));
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("The user's document has no device token")); }));
    EXPECT_FALSE(log.contains(QStringLiteral("Error fetching user country: ")));
    settle();
    EXPECT_TRUE(page.isNull()) << "the login page is released";
    EXPECT_TRUE(toolkit::snackBarHistory().isEmpty());
}

TEST_F(LoginScreenTest, OpensPasswordResetAndSignUpOnTopWithTheLanguage)
{
    auto* page = new LoginScreen(QStringLiteral("fr"));
    nav->push(page);

    tap(page, "forgotPasswordLink");
    auto* reset = topAs<ForgotPasswordScreen>();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->language(), QStringLiteral("fr"));
    EXPECT_EQ(nav->depth(), 2);
    // Goes back to the login page so that the second link is also tested from depth 1.
    nav->maybePop();
    EXPECT_EQ(nav->top(), page);

    tap(page, "signUpButton");
    EXPECT_NE(topAs<CountrySignupScreen>(), nullptr);
    EXPECT_EQ(nav->depth(), 2);
}
