// Every page that waits for the store can be left while its request runs: the
// request is held at a gate, the page is left (popped, or every route replaced
// as signing out does), then the gate opens. Nothing crashes, the gone page is
// not touched, and no further request starts after the leave.
#include "shell_support.h"
#include "store_gate.h"
#include "wait_keeping_deletes.h"
#include "wait_for.h"

#include "screens/notifications/notifications_screen.h"
#include "screens/select_wilaya_screen.h"
#include "screens/settings/edit_username_screen.h"
#include "screens/settings/settings_widgets.h"
#include "toolkit/text_input.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

using shells_test::ShellFixture;

namespace {

class LeaveFixture : public ShellFixture {};

void tapRow(QListWidget* list, int row)
{
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

} // namespace

TEST_F(LeaveFixture, PagesCanBeLeftWhileTheirRequestIsHeld)
{
    // Each page is pushed and made to send its request; it returns the page.
    const struct {
        const char* page;
        std::function<QWidget*(toolkit::Navigator*, const QString& uid)> start;
    } pages[] = {
        {"province, saving", [](toolkit::Navigator* nav, const QString&) -> QWidget* {
             auto* screen = new SelectWilayaScreen;
             nav->push(screen);
             AppFixture::settle();
             tapRow(screen->list(), 30);
             screen->saveButton()->click();
             return screen;
         }},
        {"user name, saving", [](toolkit::Navigator* nav, const QString& uid) -> QWidget* {
             auto* screen = new EditUsernameScreen(uid, new toolkit::TextEditingController);
             nav->push(screen);
             AppFixture::settle();
             screen->field()->edit()->insert(QStringLiteral("Amine"));
             screen->modifyButton()->click();
             return screen;
         }},
        {"notifications, first page", [](toolkit::Navigator* nav, const QString& uid) -> QWidget* {
             auto* screen = new NotificationsScreen(uid, QStringLiteral("DZ"), QStringLiteral("fr"));
             nav->push(screen);
             return screen;
         }},
        {"shell, start steps", [](toolkit::Navigator* nav, const QString&) -> QWidget* {
             auto* layout = new ResponsiveLayout;
             nav->push(layout);
             return layout;
         }},
    };
    const struct {
        const char* how;
        std::function<void(toolkit::Navigator*)> leave;
        bool answerBeforeDelete = false; // the answer comes while the page is off the stack but not deleted
    } leaves[] = {
        {"popped", [](toolkit::Navigator* nav) { nav->popUntil([nav](QWidget* w) { return nav->routeIndexOf(w) == 1; }); }},
        {"every route replaced", [](toolkit::Navigator* nav) { nav->pushAndRemoveUntil(new QWidget); }},
        {"popped, answered before the delete",
         [](toolkit::Navigator* nav) { nav->popUntil([nav](QWidget* w) { return nav->routeIndexOf(w) == 1; }); },
         true},
    };
    const QString uid = signInAs("DZ", QStringLiteral("طالب بكالوريا"), QString());
    loadSession();
    for (const auto& p : pages) {
        for (const auto& l : leaves) {
            SCOPED_TRACE(std::string(p.page) + ", " + l.how);
            nav->pushAndRemoveUntil(new QWidget);
            nav->push(new QWidget); // the page below
            settle();
            velnor::LogCapture log;
            testing_support::StoreGate gate;
            gate.close();
            QPointer<QWidget> page = p.start(nav, uid);
            ASSERT_TRUE(WaitFor([&] { return gate.waiting() > 0; })) << "the page sent its request";
            const qsizetype startedBeforeLeave = gate.passed().size() + gate.waiting();

            l.leave(nav);
            if (l.answerBeforeDelete) {
                // The queued answers reach the page left, still alive without a navigator.
                gate.open();
                WaitKeepingDeferredDeletes([&] { return gate.waiting() == 0; });
                ProcessEventsFor(100);
                EXPECT_FALSE(page.isNull());
                settle();
            } else {
                settle();
            }
            EXPECT_TRUE(page.isNull()) << "the page is gone";
            gate.open();
            settle(10);
            ProcessEventsFor(100);
            EXPECT_EQ(gate.passed().size(), startedBeforeLeave) << "no request started after the leave: "
                                                                 << gate.passed().join(' ').toStdString();
            EXPECT_EQ(gate.waiting(), 0);
        }
    }
}
