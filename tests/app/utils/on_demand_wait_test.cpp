// The wait for a page's first frame before a module loads: it lets the page be
// drawn, never holds a hidden page back for long, and never outlives its page.
#include "utils/on_demand.h"

#include "wait_for.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the code after the wait found when it ran.
struct FirstFrameSeen {
    int ends = 0;
    int paintsBefore = 0;
    bool pageGone = false;
    bool childGone = false;
};

// Counts the paints of the widget it watches.
class FirstFramePaints : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// As a page's loader does: waits, then looks at its guards.
QCoro::Task<> noteFirstFrame(QPointer<QWidget> page, QPointer<QWidget> child, const FirstFramePaints* paints,
                             FirstFrameSeen* seen)
{
    co_await on_demand::untilDrawn(page, QStringLiteral("velnor_module_never_loaded"));
    ++seen->ends;
    seen->paintsBefore = paints->paints;
    seen->pageGone = !page;
    seen->childGone = !child;
}

TEST(FirstFrameWait, EndsAfterTheFirstPaintOfAShownPageAndSoonForAHiddenOne)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        QWidget page;
        page.resize(200, 100);
        FirstFramePaints paints;
        page.installEventFilter(&paints);
        FirstFrameSeen seen;
        QCoro::Task<> waiting = noteFirstFrame(&page, nullptr, &paints, &seen);
        EXPECT_EQ(seen.ends, 0) << "ended before the page had a chance to be drawn";
        if (shown)
            page.show();
        ASSERT_TRUE(WaitFor([&] { return seen.ends > 0; }));
        EXPECT_FALSE(seen.pageGone);
        if (shown)
            EXPECT_GT(seen.paintsBefore, 0) << "the module would load before the page's progress indicator is seen";
        else
            EXPECT_EQ(paints.paints, 0);
        ProcessEventsFor(50);
        EXPECT_EQ(seen.ends, 1);
    }
}

// A page closed (or the program ending) before the page is drawn: the wait
// ends as the page is destroyed, with no further turn of the event loop, so
// no coroutine is left pending; the code after it sees the page and its
// contents gone, so it touches nothing of a page half destroyed.
TEST(FirstFrameWait, APageDestroyedDuringTheWaitEndsItWithItsGuardsNull)
{
    const struct {
        const char* how;
        bool withinAWindow;
        bool shown;
    } cases[] = {
        {"the page deleted", false, false},
        {"the page shown, then deleted before it is drawn", false, true},
        {"the window holding the page deleted", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto window = std::make_unique<QWidget>();
        auto* page = new QWidget(c.withinAWindow ? window.get() : nullptr);
        auto* child = new QLabel(QStringLiteral("…"), page);
        FirstFramePaints paints;
        FirstFrameSeen seen;
        QCoro::Task<> waiting = noteFirstFrame(page, child, &paints, &seen);
        if (c.shown)
            page->show();
        if (c.withinAWindow)
            window.reset();
        else
            delete page;
        EXPECT_EQ(seen.ends, 1) << "the wait is still pending after its page is gone";
        EXPECT_TRUE(seen.pageGone) << "the code after the wait sees a page being destroyed as there";
        EXPECT_TRUE(seen.childGone);
        EXPECT_TRUE(waiting.isReady());
        ProcessEventsFor(300);
        EXPECT_EQ(seen.ends, 1) << "the wait ended twice";
    }
}

} // namespace
