/*
 * Lays out four pages in a 500 by 300 pager and checks their geometry, then moves between them by
 * key, wheel, code and drag. The fixture turns animation off, so positions can be read right after
 * each action. Every page holds a button wired to one shared click counter, which shows whether a
 * gesture was taken as a drag or as a click.
 */
#include "support.h"
#include "toolkit/page_view.h"

#include <QPushButton>
#include <QSignalSpy>

using toolkit::PageView;

namespace {

struct Pager : ::testing::Test {
    PageView view;
    QList<QPushButton*> buttons;
    int clicks = 0;
    void SetUp() override
    {
        view.resize(500, 300);
        // 0.8 of the width of 500 makes a slot of 400.
        view.setViewportFraction(0.8);
        view.setPageMargin(10);
        view.setAnimationDuration(0);
        for (int i = 0; i < 4; ++i) {
            auto* page = new QWidget;
            auto* button = new QPushButton(QString::number(i), page);
            button->setGeometry(50, 50, 200, 100);
            QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
            buttons << button;
            view.addPage(page);
        }
        view.show();
    }
    QRect geometryOf(int i) const { return view.page(i)->geometry(); }
};

} // namespace

TEST_F(Pager, PagesTakeTheFractionAndNeighboursShowAtTheEdges)
{
    // Slot 400 wide, centred: 50..450; the page is the slot less 10 on each side.
    EXPECT_EQ(geometryOf(0), QRect(60, 0, 380, 300));
    // The next slot starts at 50 + 400 = 450, and the margin of 10 puts the page at 460. The one
    // after it would start at 860, outside the view, and is hidden.
    EXPECT_EQ(geometryOf(1).left(), 460) << "the next page shows at the right edge";
    EXPECT_TRUE(view.page(1)->isVisible());
    EXPECT_FALSE(view.page(2)->isVisible());

    view.setCurrentIndex(1);
    EXPECT_EQ(geometryOf(1).left(), 60);
    // The previous page starts at 60 - 400 = -340 and is 380 wide. QRect::right() is left + width
    // - 1, which gives 39.
    EXPECT_EQ(geometryOf(0).right(), 39) << "the previous page shows at the left edge";

    view.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(geometryOf(1).left(), 60);
    EXPECT_EQ(geometryOf(2).right(), 39) << "right to left, the next page comes from the left";
    EXPECT_EQ(geometryOf(0).left(), 460);
}

TEST_F(Pager, KeysWheelAndCodeChangePage)
{
    QSignalSpy changed(&view, &PageView::currentChanged);
    struct Step {
        std::function<void()> act;
        int expected;
    };
    auto key = [this](int k) { return [this, k] { QTest::keyClick(&view, Qt::Key(k)); }; };
    // A delta of 120 is worth one page. Smaller deltas add up: the first -60 leaves the page alone
    // and the second completes the step.
    auto wheel = [this](int dy) {
        return [this, dy] {
            QWheelEvent e(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &e);
        };
    };
    // Each step starts where the last one ended: 0, 1, 3, 3, 2, 0, 0, 1, 1, 2, 0, 3. Moves past
    // either end stay put, and index 9 is limited to 3.
    const Step steps[] = {
        {key(Qt::Key_Right), 1}, {key(Qt::Key_End), 3},   {key(Qt::Key_Right), 3}, {key(Qt::Key_PageUp), 2},
        {key(Qt::Key_Home), 0},  {key(Qt::Key_Left), 0},  {wheel(-120), 1},        {wheel(-60), 1},
        {wheel(-60), 2},         {wheel(240), 0},         {[this] { view.setCurrentIndex(9); }, 3},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(view.currentIndex(), s.expected);
    }
    // Of the eleven steps, two run into an end and one is half a wheel step, which leaves eight
    // changes.
    EXPECT_EQ(changed.count(), 8) << "only real changes are signalled";

    view.setLayoutDirection(Qt::RightToLeft);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.currentIndex(), 3) << "already on the last page";
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.currentIndex(), 2) << "right to left, Right goes back";
}

TEST_F(Pager, DragsChangePageAndClicksStayClicks)
{
    QPushButton* b = buttons[0];
    // A drag that starts on a button moves the pager and does not click it.
    revision_test::drag(b, QPoint(150, 50), QPoint(40, 50));
    // The drag covers 110 pixels of a 400 slot and turns the page; the 40 pixels of the next drag
    // do not.
    EXPECT_EQ(view.currentIndex(), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isDown());

    // A short drag goes back to the page it started on.
    revision_test::drag(&view, QPoint(300, 200), QPoint(260, 200));
    EXPECT_EQ(view.currentIndex(), 1);
    EXPECT_EQ(geometryOf(1).left(), 60);

    // A long drag moves by as many pages; the pager stops at the last one.
    revision_test::drag(&view, QPoint(490, 200), QPoint(10, 200), 16);
    // 480 pixels are 1.2 slots, which counts as one page.
    EXPECT_EQ(view.currentIndex(), 2);
    revision_test::drag(&view, QPoint(490, 200), QPoint(10, 200), 16);
    revision_test::drag(&view, QPoint(490, 200), QPoint(10, 200), 16);
    EXPECT_EQ(view.currentIndex(), 3);

    // A mostly vertical move is no page drag, and a plain click still clicks.
    revision_test::drag(buttons[3], QPoint(100, 10), QPoint(90, 90));
    EXPECT_EQ(view.currentIndex(), 3);
    QTest::mouseClick(buttons[3], Qt::LeftButton);
    // One click comes from the vertical move, which starts and ends inside the button, and one
    // from the plain click. The earlier drags added none.
    EXPECT_EQ(clicks, 2);
}
