// The password reset page: texts by device language, and the two dialogs.
#include "screens/forgot_password_screen.h"

#include "app_fixture.h"

#include "cloud/app.h"
#include "common/log.h"
#include "toolkit/dialogs.h"
#include "toolkit/scaffold.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::AppFixture;
using testing_support::waitUntil;

namespace {

// Starts each test with a plain label as the login page at the bottom of the route stack. Tests
// open the reset page above it, so being back on loginPage at depth 1 means the reset page has
// left the stack.
class ForgotPasswordTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        loginPage = new QLabel(QStringLiteral("login"));
        nav->push(loginPage);
    }

    ForgotPasswordScreen* open(const QString& language)
    {
        auto* page = new ForgotPasswordScreen(language);
        nav->push(page);
        return page;
    }

    static QLineEdit* field(QWidget* page) { return page->findChild<QLineEdit*>(QStringLiteral("resetEmailField")); }

    static void send(QWidget* page, const QString& email)
    {
        // The page keeps the last address after a failure, so without clear() the next case would
        // be typed onto the end of it.
        field(page)->clear();
        QTest::keyClicks(field(page), email);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("sendResetButton")), Qt::LeftButton);
    }

    // The open dialog's title and text, once one is open.
    std::pair<QString, QString> awaitDialog()
    {
        // A dialog counts as open when the top route is an overlay. If none opens in time the pair
        // is empty, so a comparison with expected texts fails instead of the test reading a dialog
        // that is not there.
        if (!waitUntil([&] { return nav->isOverlay(nav->top()); }))
            return {};
        const auto* title = nav->top()->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        const auto* text = nav->top()->findChild<QLabel*>(QStringLiteral("dialogText"));
        return {title ? title->text() : QString(), text ? text->text() : QString()};
    }

    // Counts the .eml files in the project's outbox, so a test can tell whether a mail was really
    // written: 1 after a success, 0 after refusals.
    int outboxMails() const
    {
        return int(QDir(project.path(QStringLiteral("outbox"))).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    }

    QWidget* loginPage = nullptr;
};

} // namespace

TEST_F(ForgotPasswordTest, TextsFollowTheDeviceLanguageAndAFailedRequestOpensTheErrorDialog)
{
    // One title serves both the app bar and the heading. The es row repeats the English texts,
    // which checks that a language with no texts of its own falls back to English.
    const struct {
        const char* language;
        QString title, instruction, send, errorTitle, errorText, ok;
    } cases[] = {
        {"ar", "استرجاع كلمة السر",
         "أدخل عنوان بريدك الإلكتروني أدناه وسنرسل لك تعليمات لإعادة تعيين كلمة المرور الخاصة بك.",
         "ارسال البريد الالكتروني", "خطأ",
         "حدث خطأ أثناء محاولة إرسال البريد الإلكتروني. يرجى التحقق من البريد الإلكتروني والمحاولة مرة أخرى.", "حسنا"},
        {"fr", "Réinitialiser le mot de passe",
         "Entrez votre adresse e-mail ci-dessous et nous vous enverrons des instructions pour réinitialiser votre mot "
         "de passe.",
         "Envoyer l'e-mail de réinitialisation", "Erreur",
         "Une erreur s'est produite lors de l'envoi de l'e-mail. Veuillez vérifier votre e-mail et réessayer.",
         "D'accord"},
        {"en", "Reset Your Password",
         "Enter your email address below and we will send you instructions to reset your password.",
         "Send Password Reset Email", "Error",
         "An error occurred while trying to send the email. Please check the email and try again.", "OK"},
        {"es", "Reset Your Password",
         "Enter your email address below and we will send you instructions to reset your password.",
         "Send Password Reset Email", "Error",
         "An error occurred while trying to send the email. Please check the email and try again.", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ForgotPasswordScreen* page = open(QString::fromLatin1(c.language));
        EXPECT_EQ(page->appBar()->title(), c.title);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("resetHeading"))->text(), c.title);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("resetInstruction"))->text(), c.instruction);
        EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("sendResetButton"))->text(), c.send);
        EXPECT_EQ(field(page)->accessibleName(), QStringLiteral("Email")) << "the same label in every language";

        // An empty address is sent as it is, and the service refuses it.
        send(page, QString());
        EXPECT_EQ(awaitDialog(), std::make_pair(c.errorTitle, c.errorText));
        QPushButton* ok = toolkit::dialogButton(page, c.ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(nav->top(), page) << "the page stays open";
        nav->pop();
        settle();
    }
}

TEST_F(ForgotPasswordTest, SuccessDialogReturnsToTheLoginPageInOneTap)
{
    // The reset succeeds only for an address that has an account, and signing in first provides
    // one.
    signIn(QStringLiteral("amina@example.com"));
    ForgotPasswordScreen* page = open(QStringLiteral("en"));
    // Becomes null when the page is destroyed, which the last check needs; the raw pointer would
    // then dangle.
    QPointer<ForgotPasswordScreen> guard = page;
    send(page, QStringLiteral("amina@example.com"));
    EXPECT_EQ(awaitDialog(),
              std::make_pair(QStringLiteral("Email Sent"),
                             QStringLiteral("Please check your email and follow the instructions to reset your "
                                            "password.")));
    EXPECT_EQ(outboxMails(), 1);
    QTest::mouseClick(toolkit::dialogButton(page, QStringLiteral("OK")), Qt::LeftButton);
    // One tap has to close both the dialog and the page under it, so the top becomes loginPage
    // with no second click.
    EXPECT_TRUE(waitUntil([&] { return nav->top() == loginPage; }));
    EXPECT_EQ(nav->depth(), 1);
    settle();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ForgotPasswordTest, AddressIsSentAsTypedAndEveryFailureGetsTheSameDialog)
{
    signIn(QStringLiteral("amina@example.com"));
    // Capture starts after the sign-in so that only lines from the four requests are counted
    // below.
    velnor::LogCapture log;
    // The first two rows hold the signed-in address with one extra space. They would succeed if
    // the page trimmed its input, so their failure shows that it does not.
    const struct {
        const char* name;
        QString email;
    } cases[] = {
        {"leading space", " amina@example.com"},
        {"trailing space", "amina@example.com "},
        {"no such account", "nobody@example.com"},
        {"malformed", "amina.example.com"},
    };
    // One page serves all rows, so every dialog must close back to it and leave the field usable
    // for the next address.
    ForgotPasswordScreen* page = open(QStringLiteral("en"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send(page, c.email);
        EXPECT_EQ(awaitDialog().first, QStringLiteral("Error"));
        QTest::mouseClick(toolkit::dialogButton(page, QStringLiteral("OK")), Qt::LeftButton);
        EXPECT_EQ(nav->top(), page);
        EXPECT_EQ(field(page)->text(), c.email) << "the field keeps what was typed";
    }
    EXPECT_EQ(outboxMails(), 0);
    // Each failure is logged, for whoever reads the log, without the address
    // typed: the page says the same whatever went wrong.
    const QStringList lines = log.lines();
    // Exactly one line per row, 4 in all: a failure that logs nothing or logs twice breaks the
    // count.
    EXPECT_EQ(lines.size(), int(std::size(cases)));
    // Every address in the table contains example.com, even the malformed one, so this one
    // substring covers all four rows.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("example.com"))) << line.toStdString();
}
