// The root view follows the sign-in state for the whole run.
#include "my_app.h"

#include "app_fixture.h"

#include "cloud/app.h"
#include "main.h"
#include "responsive/responsive_layout.h"
#include "screens/login_screen.h"
#include "toolkit/progress_indicator.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using testing_support::AppFixture;
using testing_support::waitUntil;

namespace {

class MyAppTest : public AppFixture {};

// Holds back the deferred deletion of the objects it filters.
class KeepAlive : public QObject {
protected:
    // Returning true stops the event, so deleteLater() on the watched object does nothing while a
    // plain delete still works.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::DeferredDelete; }
};

} // namespace

TEST_F(MyAppTest, HomeFollowsEverySignInStateChange)
{
    auto* myApp = new MyApp;
    nav->push(myApp);
    // Checked before any wait, since the state arrives only through the event loop.
    EXPECT_EQ(myApp->homeKind(), MyApp::Home::Waiting) << "no state has arrived yet";
    EXPECT_NE(myApp->home()->findChild<toolkit::CircularProgressIndicator*>(), nullptr);

    ASSERT_TRUE(waitUntil([&] { return myApp->homeKind() == MyApp::Home::SignedOut; }));
    // Guarded because the view replaces its home on the next state change; null later means the
    // old page was deleted.
    QPointer<QWidget> firstLogin = myApp->home();
    EXPECT_EQ(qobject_cast<LoginScreen*>(firstLogin.data())->language(), phoneLanguage());

    signIn(QStringLiteral("amina@example.com"));
    ASSERT_TRUE(waitUntil([&] { return myApp->homeKind() == MyApp::Home::SignedIn; }));
    EXPECT_NE(qobject_cast<ResponsiveLayout*>(myApp->home()), nullptr);
    settle();
    EXPECT_TRUE(firstLogin.isNull()) << "the previous home is released";

    cloud::blockingWait(cloud::auth()->signOut());
    ASSERT_TRUE(waitUntil([&] { return myApp->homeKind() == MyApp::Home::SignedOut; }));
    EXPECT_NE(qobject_cast<LoginScreen*>(myApp->home()), nullptr) << "a new login page";
}

TEST_F(MyAppTest, NoLongerFollowsTheStateOnceItsRouteIsRemoved)
{
    auto* myApp = new MyApp;
    nav->push(myApp);
    ASSERT_TRUE(waitUntil([&] { return myApp->homeKind() == MyApp::Home::SignedOut; }));

    // A successful login replaces every route; the state change it causes can
    // arrive before the removed root view is deleted.
    KeepAlive keep;
    // Installed before the route is removed, so the view's deferred deletion cannot slip through.
    myApp->installEventFilter(&keep);
    nav->pushAndRemoveUntil(new ResponsiveLayout);
    signIn(QStringLiteral("amina@example.com"));
    settle();
    EXPECT_EQ(myApp->homeKind(), MyApp::Home::SignedOut) << "no second shell is built in a removed root view";
    EXPECT_EQ(nav->depth(), 1);
    // The filter swallowed the deferred deletion, so the view has to be freed here, while keep is
    // still alive.
    delete myApp;
}

// Runs without AppFixture and clears the default app, so reading the sign-in state must fail with
// core/no-app.
TEST(MyAppWithoutProject, ShowsTheFailureTextWhenTheStateCannotBeRead)
{
    cloud::resetDefaultApp();
    MyApp myApp;
    myApp.resize(800, 600);
    myApp.show();
    // Waits for the end of Waiting rather than for Error, so that another outcome is reported by
    // the next check instead of a timeout.
    ASSERT_TRUE(waitUntil([&] { return myApp.homeKind() != MyApp::Home::Waiting; }));
    EXPECT_EQ(myApp.homeKind(), MyApp::Home::Error);
    auto* text = qobject_cast<QLabel*>(myApp.home());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("[core/no-app]"))) << text->text().toStdString();
    // Only the horizontal bit is compared; vertical alignment is free to differ.
    EXPECT_EQ(text->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}
