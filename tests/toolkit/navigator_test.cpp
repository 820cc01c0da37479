/*
 * Exercises the navigator's stack of pages and overlays: its order, what is visible, who gets
 * input, and how awaited results come back. Routes carry object names, so a whole stack can be
 * compared as a list of words. Popped widgets are deleted later and awaiting coroutines resume
 * through the event loop, so the tests flush deletions or process events before checking either.
 * The later tests send clicks and keys to the native window, so that Qt's own routing decides
 * which route receives them.
 */
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/scaffold.h"
#include "toolkit/snack_bar.h"

#include <QCoro/QCoroTask>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <functional>

using toolkit::Navigator;

namespace {

// The name is both the visible text and the object name, which is what the stack comparisons read.
QWidget* page(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

// Lists the routes from bottom to top. A null entry shows up as "<gone>", so a stale route fails a
// comparison readably instead of crashing.
QStringList names(const Navigator& nav)
{
    QStringList list;
    for (QWidget* w : nav.routes())
        list << (w ? w->objectName() : QStringLiteral("<gone>"));
    return list;
}

// Each test starts with one route, "home", in a visible navigator, so a depth of 1 means that
// everything pushed since has gone.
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

    // Routes are taken off the top until the predicate accepts one: "c" and "a" go, "home" stays,
    // and "d" lands on it.
    nav.pushAndRemoveUntil(page("d"), [](QWidget* w) { return w->objectName() == "home"; });
    EXPECT_EQ(names(nav), QStringList({"home", "d"}));

    // With no predicate nothing stops the removal, so even "home" goes.
    nav.pushAndRemoveUntil(page("e"));
    EXPECT_EQ(names(nav), QStringList({"e"}));
    EXPECT_FALSE(nav.pop()) << "the last route stays";
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorFixture, PoppedPagesAreDeletedAndResultsDelivered)
{
    QPointer<QWidget> a = page("a");
    // The page is on the stack as soon as the call returns; the task only stands for the later
    // result.
    auto task = nav.pushForResult(a);
    EXPECT_TRUE(nav.isCurrent(a));
    nav.pop(QVariant(42));
    EXPECT_EQ(QCoro::waitFor(task).toInt(), 42);
    // Delivers the pending deletion now, since the page is only scheduled for deletion by the pop.
    // The guarded pointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(names(nav), QStringList({"home"}));
}

TEST_F(NavigatorFixture, BackButtonShowsOnlyAboveTheFirstRoute)
{
    auto* first = new toolkit::Scaffold;
    first->setTitle("first");
    // Replaces "home" as well, so this scaffold is the first route and has nothing to go back to.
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
    // The expected value is compared only in the cases that close the dialog.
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
        // The value paired with each label is what the awaiting caller receives, so pressing
        // "Cancel" gives false while a dismissal gives a null value.
        options.actions = {toolkit::DialogAction{"Cancel", false}, toolkit::DialogAction{"OK", true}};
        struct State {
            bool done = false;
            QVariant result;
        };
        // Shared between the test and the coroutine, so the results have a home for as long as
        // either of them needs it.
        auto state = std::make_shared<State>();
        // Takes what it needs as parameters, because they are copied into the coroutine's frame.
        // Captures would stay in the lambda object and dangle if that went before the coroutine
        // resumed.
        auto run = [](Navigator* n, toolkit::DialogOptions s, std::shared_ptr<State> st) -> QCoro::Task<> {
            st->result = co_await toolkit::showDialog(n, s);
            st->done = true;
        };
        // Runs up to its first wait, so the dialog is already on top when the next line checks for
        // it.
        auto task = run(&nav, options, state);
        ASSERT_TRUE(nav.isOverlay(nav.top()));
        c.act(nav);
        QApplication::processEvents();
        EXPECT_EQ(state->done, c.closed);
        // An undismissable dialog is still open here and has to be popped, or the depth check and
        // the following case would find it on the stack.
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
        // The order matters: deletions go first and queued calls second. A resumption that
        // depended on the deleted widget would be lost here, and done would stay false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(state->done) << "the awaiting caller is resumed";
        EXPECT_EQ(state->result, c.expected);
        EXPECT_EQ(nav.depth(), 1);
    }
}

TEST_F(NavigatorFixture, SnackBarsQueueAndRecordTheirTexts)
{
    // The history is shared by the whole process, so texts from earlier tests have to go first.
    toolkit::clearSnackBarHistory();
    toolkit::showSnackBar(nav.top(), "first");
    toolkit::showSnackBar(nav.top(), "second");
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList({"first", "second"}));
    // Both texts are recorded at once, but the label still shows the first while the second waits
    // its turn.
    auto* label = nav.findChild<QLabel*>("snackBarText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "first");
}

TEST_F(NavigatorFixture, ARemovedPageHasNoNavigator)
{
    QPointer<QWidget> a = page("a");
    // A child of the page, so the lookup has to climb through the parents to find the navigator.
    auto* inner = new QLabel(a);
    nav.push(a);
    EXPECT_EQ(Navigator::of(inner), &nav);
    EXPECT_EQ(Navigator::of(&nav), &nav) << "a navigator held by none is its own";

    // The pop only schedules the deletion, which leaves the page and its child alive for the
    // lookups that follow.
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
        // Starts one kind of wait on the given navigator and returns its unfinished task.
        std::function<QCoro::Task<QVariant>(Navigator*)> await;
    } cases[] = {
        {"page for a result", [](Navigator* n) { return n->pushForResult(new QLabel("page")); }},
        {"overlay", [](Navigator* n) { return n->showOverlay(new QLabel("overlay")); }},
        {"dialog", [](Navigator* n) -> QCoro::Task<QVariant> {
             // The confirm dialog answers with a plain bool, so its interrupted wait ends as false
             // rather than as a null value. The final check therefore accepts both.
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
        // A non-null starting value, so the result check can pass only if the coroutine really
        // wrote its outcome.
        QVariant result = QString("unset");
        QPointer<QWidget> shown;
        // Writes through pointers to locals of this loop pass, so it has to finish before they go
        // out of scope.
        auto waiter = [](QCoro::Task<QVariant> task, bool* done, QVariant* out) -> QCoro::Task<> {
            *out = co_await std::move(task);
            *done = true;
        };
        auto running = waiter(c.await(nav), &finished, &result);
        shown = nav->top();
        ASSERT_FALSE(finished);
        // Deleted while the coroutine still waits; the routes go with it, and the wait must end
        // instead of hanging.
        delete nav;
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 2000)) << "the waiting coroutine ran to its end";
        EXPECT_TRUE(shown.isNull()) << "the route's widget went before the caller resumed";
        EXPECT_TRUE(result.isNull() || result == QVariant(false));
        QCoro::waitFor(running);
    }
}

namespace {

// A route that counts the left presses and the K keys it takes.
class Probe : public QLabel {
public:
    // The default size is invalid, which leaves a page free to fill the navigator; overlays pass a
    // fixed size and stay small.
    explicit Probe(const QString& name, QSize fixed = {})
        : QLabel(name)
    {
        setObjectName(name);
        // Without a focus policy that takes the keyboard, the window's keys could not reach the
        // route.
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        if (fixed.isValid())
            setFixedSize(fixed);
    }
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Adds one for the left button and nothing for others, so a "mouse-back" step does not
        // disturb the count.
        presses += e->button() == Qt::LeftButton;
        // Accepting stops the event from travelling on to the parent widgets, which could
        // otherwise react to the same press.
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        keys += e->key() == Qt::Key_K;
        e->accept();
    }
};

// Runs one step of a sequence: "page:a", "overlay:d", "fixed:f" (an overlay
// that cannot be dismissed), "pop", or one of the desktop's backs "escape",
// "alt+left", "mouse-back", given to the window as the user gives them.
void step(Navigator& nav, const QString& op)
{
    // Events go to the native window, not to a chosen widget, so position and focus decide the
    // receiver as they would for a user.
    QWindow* window = nav.window()->windowHandle();
    const QPoint centre = nav.rect().center();
    // Takes what follows the first colon: "page:a" gives "a", while "pop" gives an empty text that
    // is not used.
    const QString arg = op.section(':', 1);
    if (op.startsWith("page:"))
        nav.push(new Probe(arg));
    else if (op.startsWith("overlay:"))
        nav.pushOverlay(new Probe(arg, {160, 100}), true);
    else if (op.startsWith("fixed:"))
        nav.pushOverlay(new Probe(arg, {160, 100}), false);
    else if (op == "pop")
        nav.pop();
    else if (op == "escape")
        QTest::keyClick(window, Qt::Key_Escape);
    else if (op == "alt+left")
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    else if (op == "mouse-back")
        QTest::mouseClick(window, Qt::BackButton, {}, centre);
    else
        ADD_FAILURE() << "unknown step " << op.toStdString();
    // Lets the step's queued work finish before the next one acts on the stack.
    QApplication::processEvents();
}

} // namespace

TEST(NavigatorStacking, TheTopRouteIsDrawnOnTopAndTakesInput)
{
    struct Case {
        const char* steps;
        const char* top;          // the route on top afterwards
        const char* stack;        // every route, bottom first
    };
    // Steps run from left to right on a stack that starts with "home". In "page:a overlay:d page:b
    // page:c pop pop" the stack grows to home a d b c, and the two pops uncover the overlay d
    // again.
    const Case cases[] = {
        {"page:a", "a", "home a"},
        {"overlay:d", "d", "home d"},
        {"overlay:d page:a", "a", "home d a"},
        {"overlay:d page:a pop", "d", "home d"},
        {"overlay:d page:a overlay:e", "e", "home d a e"},
        {"overlay:d page:a overlay:e pop pop", "d", "home d"},
        {"page:a overlay:d page:b page:c pop pop", "d", "home a d"},
        {"overlay:d overlay:e page:a pop pop", "d", "home d"},
        // The desktop's back on each kind of top route.
        {"page:a escape", "home", "home"},
        {"page:a alt+left", "home", "home"},
        {"page:a mouse-back", "home", "home"},
        {"overlay:d escape", "home", "home"},
        {"overlay:d mouse-back", "home", "home"},
        {"overlay:d page:a escape", "d", "home d"},
        {"overlay:d page:a alt+left escape", "home", "home"},
        {"fixed:f escape alt+left mouse-back", "f", "home f"},
        {"fixed:f page:a escape", "f", "home f"},
        {"escape alt+left mouse-back", "home", "home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Without margins the navigator fills the window, so its coordinates and the window's
        // agree when a step clicks at the centre.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* nav = new Navigator(&window);
        layout->addWidget(nav);
        window.resize(480, 360);
        nav->push(new Probe("home"));
        window.show();
        // Input sent to the native window needs that window on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (const QString& op : QString::fromLatin1(c.steps).split(' '))
            step(*nav, op);
        // Deletes the popped routes now, so that what is examined below is the settled stack.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(names(*nav).join(' '), QString::fromLatin1(c.stack));
        // The cast holds because every route in this test was pushed as a Probe.
        auto* top = static_cast<Probe*>(nav->top());
        ASSERT_TRUE(top);
        EXPECT_EQ(top->objectName(), QString::fromLatin1(c.top));
        EXPECT_TRUE(top->isVisible());

        // Drawn on top: what lies under the centre of the window is the top route.
        const QPoint centre = nav->rect().center();
        // Finds the visible child at that point, which may be the route itself or something inside
        // it.
        QWidget* under = window.childAt(nav->mapTo(&window, centre));
        EXPECT_TRUE(under == top || top->isAncestorOf(under))
            << "under the pointer: " << (under ? under->objectName().toStdString() : "nothing");
        // Every other route is covered or hidden.
        for (QWidget* w : nav->routes()) {
            // The topmost page is exempt because an overlay leaves it in view: for "home d a e", a
            // may show beneath e, but home and d must be hidden.
            if (w != top && nav->topPage() != w) {
                EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << " shows";
            }
        }

        // The click and the keys of the window reach the top route only.
        QList<Probe*> probes;
        // Collected before the input is sent, so the counts are read from the same routes even if
        // the stack were to change.
        for (QWidget* w : nav->routes())
            probes << static_cast<Probe*>(w);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, nav->mapTo(&window, centre));
        QTest::keyClick(window.windowHandle(), Qt::Key_K);
        for (Probe* p : probes) {
            EXPECT_EQ(p->presses, p == top ? 1 : 0) << p->objectName().toStdString();
            EXPECT_EQ(p->keys, p == top ? 1 : 0) << p->objectName().toStdString();
        }
    }
}

TEST(NavigatorStacking, AnOverlayUncoveredByAPopIsAsItWas)
{
    Navigator nav;
    nav.resize(480, 360);
    nav.push(page("home"));
    nav.show();
    // Stands in for a dialog with work in progress: its disabled button and label must come back
    // unchanged.
    auto* card = new QWidget;
    card->setFixedSize(200, 120);
    auto* button = new QPushButton("loading", card);
    button->setEnabled(false);
    bool closed = false;
    // Called on the spot, with everything passed as parameters, so nothing depends on the
    // temporary lambda once the coroutine is suspended.
    auto dialog = [](Navigator* n, QWidget* content, bool* done) -> QCoro::Task<> {
        co_await n->showOverlay(content);
        *done = true;
    }(&nav, card, &closed);
    // Showing the overlay has already given the card a parent, the layer that covers the
    // navigator. The guarded pointer would reveal it if it were deleted.
    QPointer<QWidget> barrier = card->parentWidget();
    nav.push(page("over"));
    EXPECT_FALSE(barrier->isVisible()) << "the dimming layer is covered by the page";
    nav.pop();
    QApplication::processEvents();
    EXPECT_FALSE(closed) << "the overlay still awaits its answer";
    EXPECT_EQ(nav.top(), card);
    EXPECT_TRUE(barrier->isVisible());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(button->text(), "loading");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(barrier->geometry(), nav.rect());
    // Dismisses the overlay for real this time, which ends the wait that the push and pop had to
    // leave alone.
    nav.maybePop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 2000));
    // Runs the coroutine to its end while the flag it writes to still exists.
    QCoro::waitFor(dialog);
}

TEST(NavigatorStacking, DesktopBackOnAPageGoesItsOwnWayBack)
{
    // A page whose app bar holds its own back button goes the way that button
    // goes, and stays while that button is disabled; a field with the focus
    // does not keep the keys from the navigator.
    struct Case {
        // The clicks field tells the two ways back apart, since both can end at "home".
        const char* name;
        bool marked;
        bool enabled;
        const char* top;
        int clicks;
    };
    // A marked, enabled button is clicked and pops by itself, giving one click. A marked but
    // disabled one blocks the way back. An unmarked one is ignored, so the navigator pops with no
    // click.
    const Case cases[] = {
        {"own back button", true, true, "home", 1},
        {"own back button disabled", true, false, "page", 0},
        {"unmarked leading button", false, true, "home", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Navigator nav;
        nav.resize(480, 360);
        nav.push(page("home"));
        nav.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
        auto* screen = new toolkit::Scaffold;
        screen->setObjectName("page");
        auto* back = new QToolButton;
        back->setEnabled(c.enabled);
        if (c.marked)
            Navigator::markBackButton(back);
        int clicks = 0;
        // The handler does the popping, so reaching "home" with one click means the key went
        // through this button.
        QObject::connect(back, &QToolButton::clicked, [&] {
            ++clicks;
            nav.pop();
        });
        screen->appBar()->setLeading(back);
        auto* field = new QLineEdit;
        screen->setBody(field);
        nav.push(screen);
        // The line edit holds the keyboard focus when Escape arrives, so the key has to reach the
        // navigator in spite of it.
        field->setFocus();
        QApplication::processEvents();
        QTest::keyClick(nav.windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(nav.top()->objectName(), QString::fromLatin1(c.top));
        EXPECT_EQ(clicks, c.clicks);
    }
}
