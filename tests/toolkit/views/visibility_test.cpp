/*
 * Checks visibleFraction(), the share of a widget's area left after its ancestors clip it, and
 * VisibilityDetector, which signals when that share changes for the widget it watches. The first
 * test calls the function directly on a row inside a smaller viewport. The second changes the
 * watched widget's ancestors and waits for each report with WaitFor, because reports come through
 * the event loop.
 */
#include "toolkit/visibility_detector.h"

#include "wait_for.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using toolkit::VisibilityDetector;
using toolkit::visibleFraction;

TEST(Visibility, FractionIsTheAreaInsideEveryAncestor)
{
    QWidget window;
    window.resize(300, 300);
    auto* viewport = new QWidget(&window);
    viewport->setGeometry(0, 0, 100, 100);
    auto* row = new QWidget(viewport);
    window.show();

    // A row 100 high placed at y 49 keeps 51 of its 100 pixel lines inside the viewport, hence
    // 0.51. A row without area must give 0, although its share would otherwise be a division by
    // zero.
    const struct {
        const char* name;
        QRect geometry;
        bool rowHidden;
        bool viewportHidden;
        double expected;
    } cases[] = {
        {"wholly inside", {0, 0, 100, 100}, false, false, 1.0},
        {"half below the edge", {0, 50, 100, 100}, false, false, 0.5},
        {"just over half inside", {0, 49, 100, 100}, false, false, 0.51},
        {"half past the left edge", {-50, 0, 100, 100}, false, false, 0.5},
        {"just past the bottom", {0, 100, 100, 100}, false, false, 0.0},
        {"hidden row", {0, 0, 100, 100}, true, false, 0.0},
        {"hidden ancestor", {0, 0, 100, 100}, false, true, 0.0},
        {"no area", {0, 0, 100, 0}, false, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the geometry and both visibility flags, so a hidden state from one case
        // does not reach the next.
        row->setGeometry(c.geometry);
        row->setVisible(!c.rowHidden);
        viewport->setVisible(!c.viewportHidden);
        EXPECT_NEAR(visibleFraction(row), c.expected, 1e-9);
    }
}

TEST(Visibility, DetectorReportsChangesOncePerTurn)
{
    QWidget window;
    window.resize(100, 100);
    auto* viewport = new QWidget(&window);
    viewport->setGeometry(0, 0, 100, 100);
    auto* holder = new QWidget(viewport);   // the row that a list moves
    holder->setGeometry(0, 0, 100, 100);
    auto* ad = new QWidget(holder);
    ad->setGeometry(0, 0, 100, 100);
    auto* detector = new VisibilityDetector(ad);
    QSignalSpy changes(detector, &VisibilityDetector::visibilityChanged);
    window.show();
    // The first report, caused by showing the window, must arrive before the moves so that the
    // later counts start from 1.
    ASSERT_TRUE(WaitFor([&] { return changes.count() == 1; }));
    EXPECT_DOUBLE_EQ(detector->fraction(), 1.0);

    // Moving an ancestor (a scrolled row) counts; several moves in one turn report once.
    holder->move(0, 30);
    holder->move(0, 50);
    ASSERT_TRUE(WaitFor([&] { return changes.count() == 2; }));
    EXPECT_DOUBLE_EQ(changes.last().first().toDouble(), 0.5);
    // One more turn of the event loop gives a second queued report the chance to appear before the
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 2) << "two moves in one turn, one report";

    viewport->hide();
    ASSERT_TRUE(WaitFor([&] { return changes.count() == 3; }));
    EXPECT_DOUBLE_EQ(detector->fraction(), 0.0);

    // A new parent is watched too.
    viewport->show();
    auto* other = new QWidget(&window);
    other->setGeometry(0, 0, 100, 100);
    other->show();
    // setParent() hides the widget, so it has to be shown again before it can count. At y 75, 25
    // of its 100 pixel lines lie inside the new parent; with the parent cut to 85, 10 remain.
    ad->setParent(other);
    ad->move(0, 75);
    ad->show();
    EXPECT_TRUE(WaitFor([&] { return std::abs(detector->fraction() - 0.25) < 1e-9; })) << detector->fraction();
    other->resize(100, 85);   // the new parent's edge cuts the rest
    EXPECT_TRUE(WaitFor([&] { return std::abs(detector->fraction() - 0.10) < 1e-9; })) << detector->fraction();
}
