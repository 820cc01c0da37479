#include "toolkit/lazy_list_view.h"
#include "toolkit/page_view.h"

#include "wait_for.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

using toolkit::LazyListView;

namespace {

// A row of a fixed height whose inner box can grow (as a card does when its picture arrives).
QWidget* makeRow(int index, int height)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("row%1").arg(index));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QLabel(QString::number(index));
    box->setObjectName(QStringLiteral("box"));
    box->setFixedHeight(height);
    layout->addWidget(box);
    return row;
}

// A row that takes no room until it is first shown, as an ad slot that
// chooses its ad then.
class EmptyUntilShown : public QWidget {
public:
    EmptyUntilShown()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_box = new QLabel(QStringLiteral("ad"));
        m_box->setFixedHeight(100);
        m_box->hide();
        layout->addWidget(m_box);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        m_box->show();
    }

private:
    QLabel* m_box;
};

void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void wheel(QWidget* target, QPoint delta)
{
    QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), delta, Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

struct ListFixture : ::testing::Test {
    LazyListView list;
    QMap<int, int> builds;   // index -> times built
    void SetUp() override
    {
        list.resize(200, 300);
        list.setCacheExtent(100);
        list.setEstimatedRowHeight(100);
        list.setBuilder([this](int i) {
            ++builds[i];
            return makeRow(i, 100);
        });
        list.setCount(100);
        list.show();
        list.layoutNow();
    }
};

} // namespace

TEST_F(ListFixture, BuildsNearTheViewportAndReleasesFarRows)
{
    EXPECT_EQ(list.builtRows(), QList<int>({0, 1, 2, 3, 4})) << "300 px shown and 100 px below";
    EXPECT_EQ(list.maxScrollOffset(), 100 * 100 - 300);
    QPointer<QWidget> first = list.rowWidget(0);
    list.setKeepAlive(1, true);

    list.setScrollOffset(5000);
    flushDeletes();
    EXPECT_TRUE(first.isNull()) << "a far row is deleted with what it holds";
    EXPECT_EQ(list.builtRows(), QList<int>({1, 49, 50, 51, 52, 53, 54})) << "row 1 is kept alive";
    EXPECT_EQ(list.rowWidget(50)->geometry(), QRect(0, 0, list.viewport()->width(), 100));
    EXPECT_EQ(list.distanceToEnd(), 100 * 100 - 300 - 5000);

    list.setScrollOffset(0);
    ASSERT_NE(list.rowWidget(0), nullptr);
    EXPECT_EQ(builds[0], 2) << "a row comes back built anew";
    EXPECT_EQ(builds[1], 1) << "the kept row was never rebuilt";

    // Fewer rows: the rows past the new end go; more rows: built when reached.
    list.setCount(3);
    list.layoutNow();
    flushDeletes();
    EXPECT_EQ(list.builtRows(), QList<int>({0, 1, 2}));
    EXPECT_EQ(list.maxScrollOffset(), 0);
    list.setCount(10);
    list.layoutNow();
    EXPECT_EQ(list.builtRows(), QList<int>({0, 1, 2, 3, 4}));
}

TEST_F(ListFixture, RowsAboveThatGrowLeaveTheShownRowInPlace)
{
    list.setCacheExtent(400);
    list.setScrollOffset(1000);
    ASSERT_NE(list.rowWidget(7), nullptr);
    ASSERT_EQ(list.rowWidget(10)->y(), 0);

    list.rowWidget(7)->findChild<QLabel*>("box")->setFixedHeight(300);
    list.rowWidget(12)->findChild<QLabel*>("box")->setFixedHeight(50);   // below: nothing moves
    ASSERT_TRUE(WaitFor([&] { return list.rowWidget(7) && list.rowWidget(7)->height() == 300; }));
    EXPECT_EQ(list.scrollOffset(), 1200);
    EXPECT_EQ(list.rowWidget(10)->y(), 0) << "the row at the top stays where it was on screen";
    EXPECT_EQ(list.rowTop(13), 1200 + 250);

    // Inserted rows above the viewport keep the view too; removed ones close up.
    list.insertRows(0, 2);
    list.layoutNow();
    EXPECT_EQ(list.rowWidget(12)->y(), 0);
    EXPECT_EQ(list.rowWidget(12)->findChild<QLabel*>("box")->text(), "10") << "built rows move with their index";
    list.removeRow(12);
    list.layoutNow();
    EXPECT_EQ(list.rowWidget(12)->findChild<QLabel*>("box")->text(), "11");
}

TEST_F(ListFixture, RowsOfNoHeightAtTheTopAreShownSoTheyCanFill)
{
    for (const QSet<int>& empty : {QSet<int>{0}, QSet<int>{0, 1}}) {
        SCOPED_TRACE(empty.size());
        list.setBuilder([empty](int i) -> QWidget* {
            if (empty.contains(i))
                return new EmptyUntilShown;
            return makeRow(i, 100);
        });
        list.reset();
        list.setScrollOffset(0);
        list.layoutNow();
        ASSERT_TRUE(WaitFor([&] {
            for (int i : empty)
                if (!list.rowWidget(i) || list.rowWidget(i)->height() != 100)
                    return false;
            return true;
        }));
        EXPECT_EQ(list.rowWidget(0)->y(), 0);
        EXPECT_EQ(list.rowTop(2), 200);
    }
}

TEST_F(ListFixture, ScrollingReportsTheEndAndPullingRefreshes)
{
    QSignalSpy scrolled(&list, &LazyListView::scrolled);
    QSignalSpy refresh(&list, &LazyListView::refreshRequested);

    // Wheel up at the top: the first notch pulls, the second reaches the threshold once.
    wheel(list.viewport(), QPoint(0, 120));
    EXPECT_EQ(refresh.count(), 0);
    EXPECT_GT(list.pullDistance(), 0);
    EXPECT_TRUE(list.findChild<QWidget*>("pullIndicator")->isVisible());
    wheel(list.viewport(), QPoint(0, 120));
    wheel(list.viewport(), QPoint(0, 120));
    EXPECT_EQ(refresh.count(), 1) << "one pull, one refresh";
    EXPECT_EQ(list.pullDistance(), 0);

    // A drag down from the top: too short does nothing, far enough refreshes.
    for (const int dy : {40, 400}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 10), list.viewport()->mapToGlobal(QPointF(50, 10)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 10 + dy), list.viewport()->mapToGlobal(QPointF(50, 10 + dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 10 + dy),
                            list.viewport()->mapToGlobal(QPointF(50, 10 + dy)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &release);
    }
    EXPECT_EQ(refresh.count(), 2);

    // A press whose release went to someone else (a pager's drag) leaves no pull
    // behind for later moves without a button.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 10), list.viewport()->mapToGlobal(QPointF(50, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    QMouseEvent hover(QEvent::MouseMove, QPointF(50, 400), list.viewport()->mapToGlobal(QPointF(50, 400)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &hover);
    EXPECT_EQ(list.pullDistance(), 0);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 400), list.viewport()->mapToGlobal(QPointF(50, 400)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
    EXPECT_EQ(refresh.count(), 2);

    // Away from the top the wheel scrolls; at the end it still reports the end.
    wheel(list.viewport(), QPoint(0, -120));
    EXPECT_GT(list.scrollOffset(), 0);
    EXPECT_EQ(refresh.count(), 2);
    list.setScrollOffset(list.maxScrollOffset());
    scrolled.clear();
    wheel(list.viewport(), QPoint(0, -120));
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.first().at(0).toInt(), scrolled.first().at(1).toInt());
}

namespace {

// A picture that takes presses and taps, as a post's photo does.
class TappablePicture : public QLabel {
public:
    int taps = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint()))
            ++taps;
        event->accept();
    }
};

} // namespace

// A drag down from the top refreshes wherever it starts: on a plain row, on a
// button or on a picture that takes presses; the widget pressed sees no click.
// A short drag, or one sideways, leaves the press to the widget.
TEST_F(ListFixture, DraggingDownFromAnyRowRefreshes)
{
    enum class Row { Label, Button, Picture };
    const struct {
        const char* name;
        Row row;
    } cases[] = {{"label", Row::Label}, {"button", Row::Button}, {"picture", Row::Picture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QPushButton> button;
        QPointer<TappablePicture> picture;
        list.setBuilder([&, kind = c.row](int i) -> QWidget* {
            if (i != 0 || kind == Row::Label)
                return makeRow(i, 100);
            QWidget* w = nullptr;
            if (kind == Row::Button)
                w = button = new QPushButton(QStringLiteral("open"));
            else
                w = picture = new TappablePicture;
            w->setFixedHeight(100);
            return w;
        });
        list.setScrollOffset(0);
        list.layoutNow();
        QSignalSpy refresh(&list, &LazyListView::refreshRequested);
        std::unique_ptr<QSignalSpy> clicked;
        if (button)
            clicked = std::make_unique<QSignalSpy>(button.data(), &QPushButton::clicked);
        QWidget* under = list.viewport()->childAt(50, 30);
        ASSERT_NE(under, nullptr);

        // Far enough down: the indicator shows during the drag, one refresh at the end.
        QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(list.viewport(), QPoint(50, 30)));
        for (int dy = 20; dy <= 240; dy += 20)
            QTest::mouseMove(under, under->mapFrom(list.viewport(), QPoint(50, 30 + dy)));
        EXPECT_GE(list.pullDistance(), list.pullThreshold());
        EXPECT_TRUE(list.findChild<QWidget*>("pullIndicator")->isVisible());
        QTest::mouseRelease(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(list.viewport(), QPoint(50, 270)));
        EXPECT_EQ(refresh.count(), 1);
        EXPECT_EQ(list.pullDistance(), 0);
        if (button) {
            EXPECT_EQ(clicked->count(), 0);
            EXPECT_FALSE(button->isDown());
        }
        if (picture) {
            EXPECT_EQ(picture->taps, 0);
        }

        // A tap stays the widget's own.
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(list.viewport(), QPoint(50, 30)));
        EXPECT_EQ(refresh.count(), 1);
        if (button) {
            EXPECT_EQ(clicked->count(), 1);
        }
        if (picture) {
            EXPECT_EQ(picture->taps, 1);
        }
    }
}

TEST_F(ListFixture, PagersInRowsLeaveTheVerticalWheelToTheList)
{
    auto* pager = new toolkit::PageView;
    for (int i = 0; i < 3; ++i)
        pager->addPage(new QLabel(QString::number(i)));
    list.setBuilder([pager](int i) -> QWidget* {
        if (i != 0)
            return makeRow(i, 100);
        pager->setFixedHeight(100);
        return pager;
    });
    list.layoutNow();
    ASSERT_EQ(list.rowWidget(0), pager);

    // Qt hands an ignored wheel on to the parents (the list's viewport) only for
    // the user's own events; here the pager is checked to pass it on.
    QWheelEvent vertical(QPointF(10, 10), pager->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pager, &vertical);
    EXPECT_FALSE(vertical.isAccepted()) << "the vertical wheel is left to the feed";
    EXPECT_EQ(pager->currentIndex(), 0);
    wheel(pager, QPoint(-120, 0));
    EXPECT_EQ(pager->currentIndex(), 1) << "the horizontal wheel turns pictures";

    toolkit::PageView alone;
    alone.addPage(new QLabel("a"));
    alone.addPage(new QLabel("b"));
    wheel(&alone, QPoint(0, -120));
    EXPECT_EQ(alone.currentIndex(), 1) << "outside a list the vertical wheel still turns pages";
}
