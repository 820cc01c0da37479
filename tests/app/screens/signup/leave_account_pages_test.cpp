// The pages that wait on the account service (or on the country lookup) can be
// left while their request runs: the request is held (at a gate in front of
// the account service, or by a loopback server that keeps its answer), the
// page is left, then the request is let through. Nothing crashes, the gone page
// is not touched (nothing is pushed, no dialog or message opens), and nothing
// starts after the leave but what the request itself must finish.
#include "signup_support.h"

#include "auth_gate.h"
#include "http_test_server.h"
#include "store_gate.h"

#include "common/log.h"
#include "screens/forgot_password_screen.h"
#include "screens/login_screen.h"
#include "screens/signup/country_signup_screen.h"
#include "screens/signup/emailphone_sign_up.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

using namespace signuptest;

namespace {

class LeaveAccountPages : public PageFixture {
public:
    toolkit::TextEditingController name{QStringLiteral("Amine")};
    toolkit::TextEditingController password{QStringLiteral("secret1")};
};

QLineEdit* lineOf(QWidget* page, const char* objectName)
{
    return page->findChild<QLineEdit*>(QString::fromLatin1(objectName));
}

} // namespace

TEST_F(LeaveAccountPages, PagesCanBeLeftWhileTheirRequestIsHeld)
{
    HttpTestServer server;
    server.set(QStringLiteral("/ip"), {200, "203.0.113.7"});
    server.set(QStringLiteral("/json/203.0.113.7"), {200, "{\"country_name\":\"Algeria\"}"});
    useSettings({{QStringLiteral("signup/publicIpUrl"), server.url(QStringLiteral("/ip"))},
                 {QStringLiteral("signup/geoIpBase"), server.base()}});
    signIn(QStringLiteral("amina@example.com"));
    cloud::blockingWait(cloud::auth()->signOut());

    struct Page {
        const char* page;
        // Pushes the page and makes it send its request.
        std::function<QWidget*(toolkit::Navigator*, LeaveAccountPages*)> start;
        // What may still reach the store after the leave: the request's own
        // finishing writes, never a read or write of the page's.
        QStringList storeAfterLeave;
        bool heldByServer = false;
        bool signsIn = false; // the request itself signs an account in
    };
    const Page pages[] = {
        {"login", [](toolkit::Navigator* nav, LeaveAccountPages*) -> QWidget* {
             auto* page = new LoginScreen(QStringLiteral("en"));
             nav->push(page);
             settle();
             type(lineOf(page, "emailField"), QStringLiteral("amina@example.com"));
             type(lineOf(page, "passwordField"), QStringLiteral("secret1"));
             page->findChild<QPushButton*>(QStringLiteral("loginButton"))->click();
             return page;
         }, {}, false, true},
        {"password reset", [](toolkit::Navigator* nav, LeaveAccountPages*) -> QWidget* {
             auto* page = new ForgotPasswordScreen(QStringLiteral("en"));
             nav->push(page);
             settle();
             type(page->findChild<QLineEdit*>(QStringLiteral("resetEmailField")), QStringLiteral("amina@example.com"));
             page->findChild<QPushButton*>(QStringLiteral("sendResetButton"))->click();
             return page;
         }, {}},
        {"sign-up, edition detection", [](toolkit::Navigator* nav, LeaveAccountPages*) -> QWidget* {
             auto* page = new CountrySignupScreen(QStringLiteral("en"));
             nav->push(page);
             return page;
         }, {}, true},
        {"sign-up, account creation", [](toolkit::Navigator* nav, LeaveAccountPages* test) -> QWidget* {
             auto* page = new EmailphoneSignUp(QStringLiteral("DZ"), QStringLiteral("16- الجزائر"), &test->name,
                                               &test->password, false, false, false,
                                               QStringLiteral("طالب بكالوريا"), QString(), QStringLiteral("رياضيات"),
                                               QString(), QString(), QString(), QString(), QString());
             nav->push(page);
             settle();
             static int accounts = 0;
             type(page->emailField(), QStringLiteral("new%1@example.com").arg(++accounts));
             page->signUpButton()->click();
             return page;
         }, {QStringLiteral("write")}, false, true},
    };
    const struct {
        const char* how;
        std::function<void(toolkit::Navigator*)> leave;
    } leaves[] = {
        {"popped", [](toolkit::Navigator* nav) { nav->popUntil([nav](QWidget* w) { return nav->routeIndexOf(w) == 1; }); }},
        {"every route replaced", [](toolkit::Navigator* nav) { nav->pushAndRemoveUntil(new QWidget); }},
    };
    for (const Page& p : pages) {
        for (const auto& l : leaves) {
            SCOPED_TRACE(std::string(p.page) + ", " + l.how);
            if (cloud::auth()->currentUser())
                cloud::blockingWait(cloud::auth()->signOut());
            nav->pushAndRemoveUntil(new QWidget);
            nav->push(new QWidget); // the page below
            settle();
            toolkit::clearSnackBarHistory();
            velnor::LogCapture log;
            testing_support::AuthGate authGate;
            testing_support::StoreGate storeGate;
            authGate.close();
            server.setHolding(true);
            const qsizetype serverBefore = server.requests().size();

            QPointer<QWidget> page = p.start(nav, this);
            if (p.heldByServer) {
                ASSERT_TRUE(WaitFor([&] { return server.requests().size() > serverBefore; })) << "the page asked";
            } else {
                ASSERT_TRUE(WaitFor([&] { return authGate.waiting() > 0; })) << "the page sent its request";
            }
            const qsizetype serverAsked = server.requests().size();

            l.leave(nav);
            settle();
            EXPECT_TRUE(page.isNull()) << "the page is gone";
            const QList<QWidget*> routesAfterLeave = nav->routes();
            authGate.open();
            server.setHolding(false);
            if (p.signsIn) {
                EXPECT_TRUE(WaitFor([&] { return cloud::auth()->currentUser().has_value(); }))
                    << "the request went through";
            }
            EXPECT_TRUE(WaitFor([&] { return storeGate.passed().size() >= p.storeAfterLeave.size(); }));
            settle(10);
            ProcessEventsFor(200);

            EXPECT_EQ(authGate.waiting(), 0);
            EXPECT_EQ(storeGate.passed(), p.storeAfterLeave) << storeGate.passed().join(' ').toStdString();
            EXPECT_EQ(server.requests().size(), serverAsked) << "no lookup request after the leave";
            EXPECT_EQ(nav->routes(), routesAfterLeave) << "nothing was pushed for the gone page";
            EXPECT_TRUE(toolkit::snackBarHistory().isEmpty()) << toolkit::snackBarHistory().join('|').toStdString();
        }
    }
}
