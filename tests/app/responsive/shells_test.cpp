/*
 * Drives the narrow and wide shells with clicks, drags and wheel turns, and reads the outcome from
 * the captured log, the session and the stored documents. A test signs an account in, loads the
 * session where the shell should find it ready, then opens a shell at 400 or 480 pixels for the
 * narrow layout or 1280 for the wide one. Analytics is unavailable here, so a tracking attempt
 * shows up as a failure line, and counting those lines stands in for counting events. The log is
 * therefore started or cleared just before the action being measured.
 */
#include "shell_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "responsive/mobile_screen_layout.h"
#include "responsive/web_drawer.h"
#include "responsive/web_screen_layout.h"
#include "screens/info/about.h"
#include "screens/info/support.h"
#include "utils/session.h"

#include "screens/tutorials/tutorial_catalogue.h"
#include "toolkit/page_view.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

using shells_test::countLines;
using shells_test::ShellFixture;

namespace {

const QString kAnalyticsFailure = QStringLiteral("[analytics/unavailable]");

// Finds a tab or button by object name. It returns null when nothing matches and the callers use
// the result directly, so the name has to exist in the list passed in.
QToolButton* button(const QList<QToolButton*>& buttons, const QString& name)
{
    for (QToolButton* b : buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

} // namespace

TEST_F(ShellFixture, NarrowShellOnTheDesktopGrantsPermissionButStoresNoToken)
{
    const QString uid = signInAs("DZ", QStringLiteral("طالب بكالوريا"));
    loadSession();
    // Capturing begins before the shell opens because the permission and token lines are logged
    // while it starts.
    velnor::LogCapture log;
    openShell(400);
    // This compares whole lines, so the trailing space is part of the match; the joined log in the
    // next wait is searched for a substring instead.
    ASSERT_TRUE(WaitFor([&] { return log.lines().contains(QStringLiteral("User granted permission ")); }));
    ASSERT_TRUE(WaitFor([&] { return log.joined().contains(QStringLiteral("[messaging/unavailable]")); }))
        << "the failed token request is reported, not swallowed";
    EXPECT_TRUE(WaitFor([&] { return countLines(log, kAnalyticsFailure) >= 1; })) << "the analytics switch fails";
    settle();
    // The document is read only after the token failure has been logged, so a missing token means
    // it was not stored rather than not stored yet.
    const auto doc = cloud::blockingWait(cloud::firestore()->doc("users/" + uid).get());
    EXPECT_FALSE(doc.contains(QStringLiteral("token")));
    EXPECT_EQ(session().shellWilaya(), QStringLiteral("16- الجزائر")) << "the narrow shell keeps the province it read";

    // The wide shell takes no part in push messaging.
    log.clear();
    openShell(1280);
    // Absence cannot be waited for, so the event loop runs for a fixed 100 ms to give a stray
    // message time to appear.
    ProcessEventsFor(100);
    EXPECT_FALSE(log.joined().contains(QStringLiteral("permission")));
    EXPECT_FALSE(log.joined().contains(QStringLiteral("messaging")));
}

TEST_F(ShellFixture, OnlyRealPageChangesAreTrackedAndTheNotificationsPageHasNoTab)
{
    signInAs("DZ", QStringLiteral("ولي أمر"));
    loadSession();
    openShell(400);
    auto* narrow = shellAs<MobileScreenLayout>();
    ASSERT_NE(narrow, nullptr);
    ASSERT_EQ(narrow->pageCount(), 6);
    settle();
    // The shell has settled by now, which keeps the analytics failures of its start out of the
    // counts below.
    velnor::LogCapture log;

    button(narrow->tabs(), "home")->click();
    ProcessEventsFor(50);
    EXPECT_EQ(countLines(log, kAnalyticsFailure), 0) << "the page shown is tapped again: no event";

    button(narrow->tabs(), "person")->click();
    EXPECT_TRUE(WaitFor([&] { return countLines(log, kAnalyticsFailure) == 1; }));
    EXPECT_EQ(narrow->page(), 4);
    EXPECT_TRUE(button(narrow->tabs(), "person")->isChecked());

    // Page 5 (notifications) is reached only by dragging past page 4; no tab lights up.
    QWidget* view = narrow->pageView();
    // With a view 400 pixels wide the pointer goes from x = 380 to x = 20, a leftward pull of 360
    // pixels in 16 moves, enough to turn one page.
    shells_test::drag(view, QPoint(view->width() - 20, 200), QPoint(20, 200), 16);
    EXPECT_TRUE(WaitFor([&] { return narrow->currentIndex() == 5; }));
    EXPECT_EQ(narrow->page(), 5);
    for (QToolButton* tab : narrow->tabs())
        EXPECT_FALSE(tab->isChecked()) << tab->objectName().toStdString();
    EXPECT_STREQ(narrow->currentPage()->metaObject()->className(), "NotificationsScreen");
    // The count is cumulative: one line from the tap on "person" and one from the drag, so a page
    // reached by dragging is tracked like a tapped one.
    EXPECT_TRUE(WaitFor([&] { return countLines(log, kAnalyticsFailure) == 2; }));

    // The same in the wide shell, whose buttons light nothing.
    openShell(1280);
    auto* wide = shellAs<WebScreenLayout>();
    settle();
    // Opening the wide shell may log failures of its own, so the count restarts at zero here.
    log.clear();
    button(wide->buttons(), "home")->click();
    ProcessEventsFor(50);
    EXPECT_EQ(countLines(log, kAnalyticsFailure), 0);
    button(wide->buttons(), "rooms")->click();
    EXPECT_EQ(wide->currentIndex(), 6);
    EXPECT_TRUE(WaitFor([&] { return countLines(log, kAnalyticsFailure) == 1; }));
}

TEST_F(ShellFixture, WideShellReloadsTheUserAndItsDrawerFollowsTheEdition)
{
    // No session values loaded beforehand: the wide shell reads them itself.
    signInAs("DZ", QStringLiteral("استاذ"));
    openShell(1280);
    // The year is 12 because signInAs finds neither اولى nor première in استاذ. The session is
    // filled asynchronously, hence the wait.
    ASSERT_TRUE(WaitFor([] { return session().year() == 12 && session().country() == QLatin1String("DZ"); }));
    auto* wide = shellAs<WebScreenLayout>();

    struct Case {
        QString country;
        QStringList titles;
    };
    const std::vector<Case> cases = {
        {"DZ", {"About Us | من نحن؟", "Terms of Service | الشروط و الاحكام ", "Privacy Policy | سياسة الخصوصية",
                "ادعمنا ❤️"}},
        {"MA", {"About Us | من نحن؟", "Terms of Service | الشروط و الاحكام ", "Privacy Policy | سياسة الخصوصية"}},
        {"FR", {"About Us", "Terms of Service", "Privacy Policy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country.toStdString());
        // The edition is switched in the session while the same shell stays open, so the drawer
        // has to take its entries from the current country when the menu is clicked, not from the
        // one the shell started with.
        session().setCountry(c.country);
        wide->menuButton()->click();
        ASSERT_TRUE(wide->drawer()->isOpen());
        QStringList titles;
        for (QPushButton* entry : wide->drawer()->entries())
            titles << entry->text();
        EXPECT_EQ(titles, c.titles);
        // The drawer is shut again so that the next case's click on the menu opens it.
        wide->drawer()->close();
    }

    // An entry closes the drawer and pushes its page: coming back finds the shell.
    session().setCountry(QStringLiteral("DZ"));
    wide->menuButton()->click();
    wide->drawer()->entries().first()->click();
    EXPECT_NE(topAs<About>(), nullptr);
    nav->pop();
    settle();
    EXPECT_FALSE(wide->drawer()->isOpen());
    wide->menuButton()->click();
    // For DZ the last entry is the fourth one, ادعمنا, which the MA and FR lists lack; that is why
    // the country was put back to DZ above.
    wide->drawer()->entries().last()->click();
    EXPECT_NE(topAs<Support>(), nullptr);
    EXPECT_FALSE(wide->drawer()->isOpen());
}

namespace {

// A turn of a mouse wheel (no scroll phase) delivered as QApplication delivers
// the window system's: to the widget under the pointer, then to each parent in
// turn while none accepts it, up to the window. (A QWheelEvent sent with
// sendEvent is not spontaneous and would stop at the first widget.)
void wheelAt(QWidget* window, QPoint inWindow, int dy)
{
    const QPointF global = window->mapToGlobal(QPointF(inWindow));
    for (QWidget* w = window->childAt(inWindow) ? window->childAt(inWindow) : window; w; w = w->parentWidget()) {
        // A new event is built for each widget because the position is local to the receiver and
        // the accepted flag must start afresh. The pixel delta stays empty and `dy` is the angle
        // delta, where 120 is one notch and a negative value scrolls down.
        QWheelEvent e(w->mapFromGlobal(global), global, QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        // The walk ends at the first widget that accepts the event, at the window, or at a widget
        // that blocks mouse propagation to its parent.
        if (e.isAccepted() || w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation))
            return;
    }
}

} // namespace

// Over every page of the narrow shell, in each edition and role, the wheel
// scrolls what is under the pointer and never turns the shell's tab; the
// course catalogue, long enough to scroll, scrolls.
TEST_F(ShellFixture, WheelOverATabScrollsItAndNeverTurnsTheTab)
{
    // Eight accepted and active courses make the catalogue taller than its viewport at this window
    // size; the check on the scroll bar's maximum below depends on it.
    for (int i = 0; i < 8; ++i) {
        const QString id = QStringLiteral("course%1").arg(i);
        cloud::ValueMap course;
        course.insert("tutorialID", id);
        course.insert("name", QString("Cours " + id));
        course.insert("creatorUid", "t1");
        course.insert("teacher", "Prof");
        course.insert("type", QStringLiteral("النظام العادي"));
        course.insert("accepted", true);
        course.insert("active", true);
        course.insert("price", 1500.0);
        course.insert("photoUrls", cloud::ValueList{});
        cloud::blockingWait(cloud::firestore()->doc("tutorials/" + id).set(course));
    }
    const struct {
        const char* edition;
        const char* type;
    } accounts[] = {
        {"DZ", "طالب بكالوريا"}, {"DZ", "استاذ"}, {"MA", "طالب بكالوريا"}, {"FR", "Terminale"},
    };
    for (const auto& a : accounts) {
        SCOPED_TRACE(std::string(a.edition) + " " + a.type);
        signInAs(QString::fromLatin1(a.edition), QString::fromUtf8(a.type));
        loadSession();
        openShell(480);
        HomeShell* home = shell();
        ASSERT_NE(home, nullptr);
        toolkit::PageView* view = home->pageView();
        ASSERT_NE(view, nullptr);
        for (int page = 0; page < view->count(); ++page) {
            SCOPED_TRACE(view->page(page)->objectName().toStdString());
            view->setCurrentIndex(page, false);
            settle();
            QWidget* shown = view->page(page);
            auto* catalogue = shown->findChild<CatalogueBody*>();
            if (catalogue) {
                // The catalogue loads asynchronously, and until its courses are in there is
                // nothing to scroll.
                ASSERT_TRUE(WaitFor([catalogue] { return catalogue->isLoaded(); }));
            }
            settle();
            // The centre is taken in window coordinates once, since wheelAt looks up the widget
            // under that point anew for each turn.
            const QPoint middle = shown->mapTo(window.get(), shown->rect().center());
            // Three notches down and one up leave a net movement down, so the bar must end above
            // 0, while both directions are tried against the tabs.
            for (int dy : {-120, -120, -120, 120})
                wheelAt(window.get(), middle, dy);
            settle();
            EXPECT_EQ(view->currentIndex(), page) << "the wheel turned the tab";
            // Pages without a catalogue are checked only for keeping the tab; whether they scroll
            // depends on their content.
            if (!catalogue)
                continue;
            QScrollBar* bar = catalogue->findChild<QScrollArea*>()->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the catalogue is long enough to scroll";
            EXPECT_GT(bar->value(), 0) << "the catalogue scrolled";
            // At its end the wheel goes on doing nothing to the tabs.
            bar->setValue(bar->maximum());
            // From the very end, two notches down have nowhere to scroll, which is when the event
            // could be passed up to the page view. The six notches up then lead back towards the
            // start.
            for (int dy : {-120, -120, 120, 120, 120, 120, 120, 120})
                wheelAt(window.get(), middle, dy);
            settle();
            EXPECT_EQ(view->currentIndex(), page) << "the wheel at the catalogue's end turned the tab";
        }
    }
}
