/*
 * Swipes a row with simulated drags and checks that it leaves or slides back as the confirmation
 * callback answers. The fixture puts one 400 by 80 row with a button into a shown window. Tests
 * install a callback, drag, and wait until isConfirming() is false before they read the row's
 * state, because the answer comes through a coroutine.
 */
#include "common/log.h"
#include "support.h"
#include "toolkit/dismissible.h"

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using toolkit::Dismissible;

namespace {

QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

struct Swipe : ::testing::Test {
    QWidget window;
    Dismissible* row = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
    int asked = 0;
    void SetUp() override
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        button = new QPushButton("button", content);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        row = new Dismissible(content, &window);
        // Without a slide to wait for, the offset can be compared with its end value of 0 or 400
        // as soon as confirming is over.
        row->setAnimationDuration(0);
        row->setGeometry(0, 0, 400, 80);
        window.resize(400, 80);
        window.show();
    }
    void confirmWith(bool value)
    {
        // `value` is captured by copy because the callback runs after confirmWith() has returned.
        row->setConfirmDismiss([this, value](Dismissible::Direction) {
            ++asked;
            return answer(value);
        });
    }
};

} // namespace

TEST_F(Swipe, ASwipePastTheThresholdAsksAndFollowsTheAnswer)
{
    QSignalSpy dismissed(row, &Dismissible::dismissed);
    struct Case {
        const char* name;
        QPoint from, to;
        bool confirm;
        int asked;
        bool gone;
    };
    // All cases share one row, so the one that dismisses it has to come last. The short swipe
    // covers 100 of 400 pixels and asks nothing; the others cover 280 and ask once.
    const Case cases[] = {
        {"short swipe slides back", {200, 40}, {100, 40}, true, 0, false},
        {"refused to the left", {380, 40}, {100, 40}, false, 1, false},
        {"refused to the right", {20, 40}, {300, 40}, false, 1, false},
        {"confirmed to the right", {20, 40}, {300, 40}, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        confirmWith(c.confirm);
        revision_test::drag(row, c.from, c.to);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isConfirming(); }));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(row->isDismissed(), c.gone);
        // A dismissed row rests one full row width to the right.
        EXPECT_EQ(row->offset(), c.gone ? 400 : 0);
    }
    ASSERT_EQ(dismissed.count(), 1);
    EXPECT_EQ(dismissed.first().first().value<Dismissible::Direction>(), Dismissible::Direction::rightward);
}

TEST_F(Swipe, ADragFromAChildIsNoClickAndAClickStaysOne)
{
    confirmWith(false);
    // Coordinates are relative to the button, so the drag ends at -295, well to the left of it.
    revision_test::drag(button, QPoint(button->width() - 5, 10), QPoint(5 - 300, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isConfirming(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(clicks, 0);
    // The button received the press, so it must be released again when the row takes over the
    // drag.
    EXPECT_FALSE(button->isDown());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Swipe, AFailedConfirmationBringsTheRowBack)
{
    velnor::LogCapture log;
    // Has no co_await or co_return and so is no coroutine: the exception leaves the call itself,
    // before any task exists to be awaited.
    row->setConfirmDismiss([](Dismissible::Direction) -> QCoro::Task<bool> {
        throw std::runtime_error("no dialog");
    });
    revision_test::drag(row, QPoint(380, 40), QPoint(20, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isConfirming(); }));
    EXPECT_FALSE(row->isDismissed());
    EXPECT_EQ(row->offset(), 0);
    EXPECT_TRUE(log.contains("no dialog"));
}
