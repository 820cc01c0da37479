/*
 * Checks which shell the layout shows for a window width, and what happens when a resize crosses
 * the limit between them. Crossing it destroys the current shell and creates the other one, which
 * starts at page 0 and runs its own version check, while the user reload belongs to the layout and
 * is not repeated. The tests open a window with openShell(), resize it and wait for the
 * replacement through QPointers and WaitFor().
 */
#include "shell_support.h"
#include "wait_for.h"

#include "providers/user_provider.h"
#include "resources/auth_methods.h"
#include "utils/session.h"
#include "responsive/mobile_screen_layout.h"
#include "responsive/web_screen_layout.h"
#include "toolkit/navigator.h"

#include <QSignalSpy>

using shells_test::ShellFixture;

namespace {

// Dialogs are counted as overlay routes; ordinary routes such as the layout add nothing.
int overlays(const toolkit::Navigator* nav)
{
    int n = 0;
    for (QWidget* w : nav->routes())
        n += nav->isOverlay(w) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(ShellFixture, WidthsOverSixHundredShowTheWideShell)
{
    signInAs("DZ", QStringLiteral("طالب بكالوريا"));
    loadSession();
    // 600 and 601 pin the limit from both sides: exactly 600 is still narrow. Each width gets its
    // own openShell(), so no resize is involved here.
    const struct {
        int width;
        bool wide;
    } cases[] = {{600, false}, {601, true}, {320, false}, {1280, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        openShell(c.width);
        EXPECT_EQ(layout->showsWideShell(), c.wide);
        EXPECT_EQ(shellAs<WebScreenLayout>() != nullptr, c.wide);
        EXPECT_EQ(shellAs<MobileScreenLayout>() != nullptr, !c.wide);
    }
}

TEST_F(ShellFixture, CrossingTheThresholdCreatesTheOtherShellAnewAndRunsItsGate)
{
    // Both versions out of service: every new shell puts up its own dialog.
    project.load(R"({"documents": {
        "versions/narrow": {"version": "1.0.95", "work": false},
        "versions/wide": {"version": "1.0.94", "work": false}}})");
    signInAs("MA", QStringLiteral("طالب ثانية باك"), QString());
    loadSession();
    openShell(1280);
    ASSERT_TRUE(WaitFor([this] { return overlays(nav) == 1; }));
    QPointer<HomeShell> wide = shell();
    // Leaving page 0 gives the later index check its meaning: a shell that took over the old index
    // would open at 2.
    wide->navigationTapped(2);
    ASSERT_EQ(wide->currentIndex(), 2);

    // Starting from 1280, each step lands on the other side of the limit, the last by a single
    // pixel from 601 to 600. The expected number of dialogs therefore goes from 1 to 2, 3 and 4.
    const struct {
        int width;
        bool wide;
    } steps[] = {{500, false}, {601, true}, {600, false}};
    int dialogs = 1;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.width);
        QPointer<HomeShell> before = shell();
        window->resize(s.width, 720);
        settle();
        // before turns null only when the old shell is destroyed, so the checks below cannot be
        // met by the shell that is being replaced.
        ASSERT_TRUE(WaitFor([&] { return before.isNull() && shell() && shell()->userCountryDone(); }));
        EXPECT_EQ(layout->showsWideShell(), s.wide);
        EXPECT_EQ(shell()->currentIndex(), 0) << "a new shell opens at page 0";
        ++dialogs;
        EXPECT_TRUE(WaitFor([&] { return overlays(nav) == dialogs; })) << "the earlier dialog stays, a new one opens";
    }

    // Resizing within one side keeps the shell.
    QPointer<HomeShell> narrow = shell();
    window->resize(420, 720);
    settle();
    EXPECT_EQ(shell(), narrow.data());
}

TEST_F(ShellFixture, TheSwitchReloadsTheUserOnceWhenCreated)
{
    signInAs("FR", QStringLiteral("étudiant terminale"), QString());
    loadSession();
    UserProvider provider;
    // The spy has to exist before openShell(), as it records only signals emitted after its
    // creation.
    QSignalSpy reloaded(&provider, &UserProvider::changed);
    openShell(1280);
    ASSERT_TRUE(WaitFor([&] { return reloaded.count() == 1; }));
    window->resize(500, 720);
    settle();
    ASSERT_TRUE(WaitFor([this] { return shellAs<MobileScreenLayout>() && shell()->userCountryDone(); }));
    // Waiting for a condition cannot show that something does not happen, so events run a little
    // longer to let a second reload arrive before the count is read.
    ProcessEventsFor(100);
    EXPECT_EQ(reloaded.count(), 1) << "a new shell is no new switch";

    // A reload that fails is logged with the failure's text and the shell still shows.
    cloud::blockingWait(cloud::firestore()->doc("users/" + session().uid()).del());
    // The expected text is taken from a direct getUserDetails() call on the deleted document, so
    // the test does not depend on its wording.
    QString failure;
    try {
        cloud::blockingWait(AuthMethods().getUserDetails());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    ASSERT_FALSE(failure.isEmpty());
    velnor::LogCapture log;
    openShell(1280);
    EXPECT_TRUE(WaitFor([&] { return log.lines().contains(failure); }));
    EXPECT_NE(shell(), nullptr);
}
