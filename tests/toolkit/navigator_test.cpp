#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/scaffold.h"
#include "toolkit/snack_bar.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <functional>

using toolkit::Navigator;

namespace {

QWidget* page(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

QStringList names(const Navigator& nav)
{
    QStringList list;
    for (QWidget* w : nav.routes())
        list << (w ? w->objectName() : QStringLiteral("<gone>"));
    return list;
}

struct NavigatorFixture : ::testing::Test {
    Navigator nav;
    void SetUp() override
    {
        nav.resize(400, 300);
        nav.push(page("home"));
        nav.show();
    }
};

} // namespace

TEST_F(NavigatorFixture, RouteOperationsKeepTheExpectedStack)
{
    nav.push(page("a"));
    nav.push(page("b"));
    EXPECT_EQ(names(nav), QStringList({"home", "a", "b"}));
    EXPECT_TRUE(nav.topPage()->isVisible());

    nav.pushReplacement(page("c"));
    EXPECT_EQ(names(nav), QStringList({"home", "a", "c"}));

    nav.pushAndRemoveUntil(page("d"), [](QWidget* w) { return w->objectName() == "home"; });
    EXPECT_EQ(names(nav), QStringList({"home", "d"}));

    nav.pushAndRemoveUntil(page("e"));
    EXPECT_EQ(names(nav), QStringList({"e"}));
    EXPECT_FALSE(nav.pop()) << "the last route stays";
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorFixture, PoppedPagesAreDeletedAndResultsDelivered)
{
    QPointer<QWidget> a = page("a");
    auto task = nav.pushForResult(a);
    EXPECT_TRUE(nav.isCurrent(a));
    nav.pop(QVariant(42));
    EXPECT_EQ(QCoro::waitFor(task).toInt(), 42);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(names(nav), QStringList({"home"}));
}

TEST_F(NavigatorFixture, BackButtonShowsOnlyAboveTheFirstRoute)
{
    auto* first = new toolkit::Scaffold;
    first->setTitle("first");
    nav.pushAndRemoveUntil(first);
    QApplication::processEvents();
    EXPECT_FALSE(first->appBar()->backButton()->isVisible());

    auto* second = new toolkit::Scaffold;
    second->setTitle("second");
    nav.push(second);
    QApplication::processEvents();
    EXPECT_TRUE(second->appBar()->backButton()->isVisible());
    QTest::mouseClick(second->appBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(nav.top(), first);
}

TEST_F(NavigatorFixture, DialogsReturnTheButtonValueOrNullWhenDismissed)
{
    struct Case {
        const char* name;
        bool dismissible;
        std::function<void(Navigator&)> act;
        QVariant expected;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"confirm pressed", true,
         [](Navigator& n) { QTest::mouseClick(toolkit::dialogButton(&n, "OK"), Qt::LeftButton); }, true, true},
        {"cancel pressed", true,
         [](Navigator& n) { QTest::mouseClick(toolkit::dialogButton(&n, "Cancel"), Qt::LeftButton); }, false, true},
        {"escape dismisses", true, [](Navigator& n) { QTest::keyClick(n.top(), Qt::Key_Escape); }, QVariant(), true},
        {"back dismisses", true, [](Navigator& n) { n.maybePop(); }, QVariant(), true},
        {"undismissable ignores escape", false, [](Navigator& n) { QTest::keyClick(n.top(), Qt::Key_Escape); },
         QVariant(), false},
        {"undismissable ignores back", false, [](Navigator& n) { n.maybePop(); }, QVariant(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::DialogOptions options;
        options.title = "Title";
        options.text = "Text";
        options.dismissible = c.dismissible;
        options.actions = {toolkit::DialogAction{"Cancel", false}, toolkit::DialogAction{"OK", true}};
        struct State {
            bool done = false;
            QVariant result;
        };
        auto state = std::make_shared<State>();
        auto run = [](Navigator* n, toolkit::DialogOptions s, std::shared_ptr<State> st) -> QCoro::Task<> {
            st->result = co_await toolkit::showDialog(n, s);
            st->done = true;
        };
        auto task = run(&nav, options, state);
        ASSERT_TRUE(nav.isOverlay(nav.top()));
        c.act(nav);
        QApplication::processEvents();
        EXPECT_EQ(state->done, c.closed);
        if (c.closed)
            EXPECT_EQ(state->result, c.expected);
        else
            nav.pop(QVariant());   // close it for the next case
        QApplication::processEvents();
        EXPECT_EQ(nav.depth(), 1);
    }
}

TEST_F(NavigatorFixture, AwaitedResultsSurviveALoopThatFlushesDeletionsFirst)
{
    // The program's message loop deletes what was scheduled for deletion right
    // after each round of events, before the next round delivers queued calls.
    struct Case {
        const char* name;
        bool dialog;
        std::function<void(Navigator&)> close;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {"page popped with a value", false, [](Navigator& n) { n.pop(QVariant(42)); }, 42},
        {"dialog button", true,
         [](Navigator& n) { QTest::mouseClick(toolkit::dialogButton(&n, "No"), Qt::LeftButton); }, false},
        {"dialog dismissed", true, [](Navigator& n) { n.maybePop(); }, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct State {
            bool done = false;
            QVariant result;
        };
        auto state = std::make_shared<State>();
        auto run = [](Navigator* n, bool dialog, std::shared_ptr<State> st) -> QCoro::Task<> {
            if (dialog) {
                toolkit::DialogOptions options;
                options.title = "Title";
                options.actions = {toolkit::DialogAction{"No", false}, toolkit::DialogAction{"Yes", true}};
                st->result = co_await toolkit::showDialog(n, options);
            } else {
                st->result = co_await n->pushForResult(page("a"));
            }
            st->done = true;
        };
        auto task = run(&nav, c.dialog, state);
        ASSERT_EQ(nav.depth(), 2);
        c.close(nav);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(state->done) << "the awaiting caller is resumed";
        EXPECT_EQ(state->result, c.expected);
        EXPECT_EQ(nav.depth(), 1);
    }
}

TEST_F(NavigatorFixture, SnackBarsQueueAndRecordTheirTexts)
{
    toolkit::clearSnackBarHistory();
    toolkit::showSnackBar(nav.top(), "first");
    toolkit::showSnackBar(nav.top(), "second");
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList({"first", "second"}));
    auto* label = nav.findChild<QLabel*>("snackBarText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "first");
}

TEST_F(NavigatorFixture, ARemovedPageHasNoNavigator)
{
    QPointer<QWidget> a = page("a");
    auto* inner = new QLabel(a);
    nav.push(a);
    EXPECT_EQ(Navigator::of(inner), &nav);
    EXPECT_EQ(Navigator::of(&nav), &nav) << "a navigator held by none is its own";

    nav.pop();
    ASSERT_FALSE(a.isNull()) << "deleted later, so a caller can still ask";
    EXPECT_EQ(Navigator::of(a), nullptr) << "never silently another navigator";
    EXPECT_EQ(Navigator::of(inner), nullptr);

    QLabel never("never pushed");
    EXPECT_EQ(Navigator::of(&never), nullptr);
    toolkit::showSnackBar(inner, "after the leave"); // no navigator to show it in: no crash
}

TEST(NavigatorLifetime, CallersAwaitingRoutesResumeWhenTheNavigatorGoesAway)
{
    // Each way of awaiting a route, left waiting when its navigator is deleted.
    const struct {
        const char* name;
        std::function<QCoro::Task<QVariant>(Navigator*)> await;
    } cases[] = {
        {"page for a result", [](Navigator* n) { return n->pushForResult(new QLabel("page")); }},
        {"overlay", [](Navigator* n) { return n->showOverlay(new QLabel("overlay")); }},
        {"dialog", [](Navigator* n) -> QCoro::Task<QVariant> {
             const bool confirmed = co_await toolkit::showConfirmDialog(n, "t", "x", "yes", "no");
             co_return QVariant(confirmed);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* nav = new Navigator;
        nav->push(page("home"));
        nav->show();
        bool finished = false;
        QVariant result = QString("unset");
        QPointer<QWidget> shown;
        auto waiter = [](QCoro::Task<QVariant> task, bool* done, QVariant* out) -> QCoro::Task<> {
            *out = co_await std::move(task);
            *done = true;
        };
        auto running = waiter(c.await(nav), &finished, &result);
        shown = nav->top();
        ASSERT_FALSE(finished);
        delete nav;
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 2000)) << "the waiting coroutine ran to its end";
        EXPECT_TRUE(shown.isNull()) << "the route's widget went before the caller resumed";
        EXPECT_TRUE(result.isNull() || result == QVariant(false));
        QCoro::waitFor(running);
    }
}
