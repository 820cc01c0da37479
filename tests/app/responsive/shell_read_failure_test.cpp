// A shell whose read of the user's document fails does not stay on its loading
// page: it shows the failure's text and a button that reads again.
#include "shell_support.h"
#include "store_gate.h"
#include "wait_for.h"

#include "cloud/core/error.h"

#include <QLabel>
#include <QPushButton>

using shells_test::ShellFixture;

TEST_F(ShellFixture, AFailedUserReadShowsItsTextAndARetry)
{
    signInAs("DZ", QStringLiteral("طالب بكالوريا"));
    loadSession();
    for (const int width : {400, 1280}) {
        SCOPED_TRACE(width);
        testing_support::StoreGate gate;
        // The failure is set before openShell(), because the shell reads the user as it opens.
        gate.failWith(cloud::storeError(QStringLiteral("unavailable"), QStringLiteral("The service is unavailable.")));
        openShell(width);
        ASSERT_NE(shell(), nullptr);
        EXPECT_EQ(shell()->pageCount(), 0);
        auto* text = shell()->findChild<QLabel*>(QStringLiteral("shellReadFailureText"));
        auto* retry = shell()->findChild<QPushButton*>(QStringLiteral("shellRetry"));
        ASSERT_TRUE(text && retry) << "the shell shows the failure";
        // The label shows a fixed Arabic text for the "unavailable" error, not the English message
        // given to storeError().
        EXPECT_EQ(text->text(), QStringLiteral("تعذر الاتصال، تحقق من الإنترنت"));
        // Plain text keeps Qt from interpreting anything in the message as markup.
        EXPECT_EQ(text->textFormat(), Qt::PlainText);

        // The gate must stop failing before the click, or the retry would run into the same error.
        gate.failWith(std::nullopt);
        retry->click();
        EXPECT_TRUE(WaitFor([this] { return shell()->pageCount() > 0; })) << "the retry reads the user again";
        settle();
        EXPECT_EQ(shell()->findChild<QLabel*>(QStringLiteral("shellReadFailureText")), nullptr);
        // Takes this round's shell out of the navigator before the next width opens its own and
        // while this round's gate still exists.
        nav->pushAndRemoveUntil(new QWidget);
        settle();
    }
}
