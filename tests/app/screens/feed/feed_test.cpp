/*
 * Drives the paged feed as a user does and checks which posts it shows, how many page reads it
 * asks for, and how the bars, drawer and cards around it behave. The fixture puts a Reads object
 * between the lists and the store, so a test can count page reads and hold or fail one by its
 * number. A paging test stores posts, sets the read numbers to disturb, opens the feed, then
 * scrolls or refreshes and compares ids and counts. The reader is shared by the list class and not
 * set per list, so it has to be in place before a feed opens.
 */
#include "page_reads_support.h"
#include "posts_support.h"
#include "wait_for.h"

#include "cloud/core/error.h"
#include "common/log.h"
#include "screens/feed/feed_screen_fr.h"
#include "screens/feed/feed_screen_ma.h"
#include "screens/feed/infinite_scroll_list_view.h"
#include "screens/info/about.h"
#include "screens/feed/post_screen_ma.h"
#include "screens/notifications/notifications_screen.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/snack_bar.h"
#include "widgets/like_button.h"
#include "widgets/post_card.h"

#include <QAbstractButton>
#include <QLayout>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>

using posts_test::PostSpec;
using posts_test::Reads;
using posts_test::PostsFixture;

namespace {

class FeedTest : public PostsFixture {
protected:
    void SetUp() override
    {
        PostsFixture::SetUp();
        Reads* r = &reads;
        InfiniteScrollListView::setPageReader([r](cloud::Query query) { return r->read(std::move(query)); });
    }
    void TearDown() override
    {
        // The reader keeps a pointer to this fixture's reads, so it is cleared while the fixture
        // still exists; a list opened by a later test would otherwise call into a dead object.
        InfiniteScrollListView::setPageReader({});
        PostsFixture::TearDown();
    }
    // `ma` Moroccan posts, newest first m0, m1, ...; French ones in between.
    void storePosts(int ma, int fr = 3)
    {
        // The two editions interleave: m00 is at 12:00:00, f0 at 11:59:30, m01 at 11:59:00. A feed
        // that mixed in other countries would therefore show f0 as its second post.
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        for (int i = 0; i < ma; ++i) {
            PostSpec s;
            s.id = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
            s.published = start.addSecs(-60 * i);
            posts_test::storePost(s);
        }
        for (int i = 0; i < fr; ++i) {
            PostSpec s;
            s.id = QStringLiteral("f%1").arg(i);
            s.country = QStringLiteral("FR");
            s.published = start.addSecs(-60 * i - 30);
            posts_test::storePost(s);
        }
    }
    InfiniteScrollListView* openFeed()
    {
        auto* page = new FeedScreenMA(QStringLiteral("MA"), viewer, QStringLiteral("me"),
                                      QStringLiteral("طالب ثانية باك"), 12);
        nav->push(page);
        feed = page;
        InfiniteScrollListView* list = page->list();
        QSignalSpy first(list, &InfiniteScrollListView::pageFinished);
        // A failed first page ends the wait too, as it also emits pageFinished. The check is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(WaitFor([&first] { return first.count() >= 1; }));
        return list;
    }
    // What a user does at the end of the list: scroll there and turn the wheel on.
    void scrollToEnd(InfiniteScrollListView* list)
    {
        toolkit::LazyListView* view = list->list();
        // Brings the row heights up to date, since the end of the list is computed from them.
        view->layoutNow();
        const int before = reads.calls;
        view->setScrollOffset(view->maxScrollOffset());
        // Moving the offset has already started a read. Returning here keeps one call of this
        // helper to one page; the wheel turn below could ask for another.
        if (reads.calls != before || list->isLoading()) {
            WaitFor([list] { return !list->isLoading(); });
            settle();
            return;
        }
        // Already there: the wheel turned on at the end.
        QWheelEvent e(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
        WaitFor([list] { return !list->isLoading(); });
        settle();
    }
    static QStringList ids(const InfiniteScrollListView* list)
    {
        QStringList out;
        for (const cloud::ValueMap& p : list->posts())
            out << p.value(QStringLiteral("postId")).toString();
        return out;
    }

    Reads reads;
    EditionFeedScreen* feed = nullptr;
};

} // namespace

TEST_F(FeedTest, PagesOfFiveUntilAnEmptyPage)
{
    // Only an empty page ends the list, a short one does not. With 12 posts the reads bring 5, 5,
    // 2 and 0, which makes four, and the last scroll asks for nothing. With 3 posts they bring 3
    // and 0. With none, the first read is already the empty one.
    const struct {
        int posts;
        QList<int> shownAfterEachScroll;   // first page, then after each scroll to the end
        int reads;
    } cases[] = {
        {0, {0, 0}, 1},
        {3, {3, 3, 3}, 2},
        {5, {5, 5, 5}, 2},
        {12, {5, 10, 12, 12, 12}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posts);
        // The cases share one fixture, so the count starts again for each.
        reads.calls = 0;
        cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("posts")).get());
        storePosts(c.posts);
        InfiniteScrollListView* list = openFeed();
        for (int i = 0; i < c.shownAfterEachScroll.size(); ++i) {
            if (i > 0)
                scrollToEnd(list);
            EXPECT_EQ(list->posts().size(), c.shownAfterEachScroll[i]) << "step " << i;
        }
        EXPECT_EQ(reads.calls, c.reads);
        EXPECT_FALSE(list->hasCursor());
        for (const QString& id : ids(list))
            EXPECT_TRUE(id.startsWith('m')) << "only the edition's own posts";
        if (c.posts == 12) {
            EXPECT_EQ(ids(list).first(), QStringLiteral("m00")) << "newest first";
        }
        nav->pop();
        settle();
        // Only the Moroccan posts are deleted. The French ones have the same ids in each case and
        // are simply stored over.
        for (int i = 0; i < c.posts; ++i)
            cloud::blockingWait(
                cloud::firestore()->doc(QStringLiteral("posts/m%1").arg(i, 2, 10, QLatin1Char('0'))).del());
    }
}

TEST_F(FeedTest, FailedPagesAreAskedAgainOnlyByTheUser)
{
    storePosts(12);
    // Read 1 is the first page, 2 the refresh, 3 the second page and 4 the second page asked for
    // again.
    reads.failing = {1, 3};
    InfiniteScrollListView* list = openFeed();
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{QStringLiteral("[firestore/unavailable] The store is offline.")});
    EXPECT_TRUE(list->posts().isEmpty());
    scrollToEnd(list);
    EXPECT_EQ(reads.calls, 1) << "no cursor after a failed first page";

    // Made after the first page has failed, so a count of one means the refresh.
    QSignalSpy finished(list, &InfiniteScrollListView::pageFinished);
    list->refresh();
    ASSERT_TRUE(WaitFor([&finished] { return finished.count() == 1; }));
    EXPECT_EQ(list->posts().size(), 5);
    scrollToEnd(list);   // the third read fails
    EXPECT_EQ(list->posts().size(), 5);
    // A failed later page keeps the cursor of the page before it, which is what lets the next
    // scroll ask for the same posts.
    EXPECT_TRUE(list->hasCursor());
    scrollToEnd(list);   // the same page again
    EXPECT_EQ(list->posts().size(), 10);
    // Index 5 is the first post of the second page; m05 there means that the failed read neither
    // skipped nor repeated a post.
    EXPECT_EQ(ids(list).mid(5, 1), QStringList{QStringLiteral("m05")});
}

TEST_F(FeedTest, ARefreshDropsThePageThatWasUnderWay)
{
    storePosts(12);
    // Read 2, the second page, stops at the gate while read 3, the refresh, goes straight through
    // and overtakes it.
    reads.held = {2};
    InfiniteScrollListView* list = openFeed();
    ASSERT_EQ(list->posts().size(), 5);
    toolkit::LazyListView* view = list->list();
    view->layoutNow();
    // Done by hand because scrollToEnd waits for loading to end, which cannot happen while the
    // page is held.
    view->setScrollOffset(view->maxScrollOffset());
    ASSERT_TRUE(WaitFor([this] { return reads.calls == 2; }));
    ASSERT_TRUE(list->isLoading());

    QSignalSpy finished(list, &InfiniteScrollListView::pageFinished);
    list->refresh();
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(list->posts().size(), 5);
    Q_EMIT reads.gate.released();
    // The dropped page reports its end as well. Waiting for that second signal makes sure the late
    // answer has been handled before the ids are compared; checking sooner would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 2; }));
    EXPECT_EQ(ids(list), QStringList({"m00", "m01", "m02", "m03", "m04"})) << "the old second page is not appended";
    EXPECT_FALSE(list->isLoading());
}

TEST_F(FeedTest, AppBarAndCardMarginsFollowTheWindowWidth)
{
    storePosts(2);
    InfiniteScrollListView* list = openFeed();
    // Up to 600 wide the feed has its app bar and the cards touch the edges. Above that the
    // expected side margin is three tenths of the width, cut to a whole number: 601 gives 180.3
    // and so 180, 1000 gives 300.
    const struct {
        int width;
        bool appBar;
        int side;
    } cases[] = {{600, true, 0}, {601, false, 180}, {1000, false, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 700);
        settle();
        list->list()->layoutNow();
        EXPECT_EQ(feed->hasAppBar(), c.appBar);
        QWidget* row = list->list()->rowWidget(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->layout()->contentsMargins().left(), c.side);
        EXPECT_EQ(row->layout()->contentsMargins().top(), c.side ? 15 : 0);
    }
}

TEST_F(FeedTest, BellAndAddButtonOpenTheirPages)
{
    InfiniteScrollListView* list = openFeed();
    Q_UNUSED(list);
    // 500 is below the 600 limit, so the feed is in its app bar layout.
    window->resize(500, 700);
    settle();
    feed->bellButton()->click();
    settle();
    EXPECT_NE(topAs<NotificationsScreen>(), nullptr);
    nav->pop();
    settle();
    feed->addButton()->click();
    settle();
    EXPECT_NE(topAs<PostScreenMA>(), nullptr);
    nav->pop();
    settle();
    // An ASSERT, because the next line reads entry 4.
    ASSERT_EQ(feed->drawer()->entries().size(), 5);
    EXPECT_EQ(feed->drawer()->entries()[4]->text(), QStringLiteral("طريقة استخدام التطبيق"));

    // A drawer entry closes the drawer: coming back from its page finds the feed.
    feed->drawer()->open();
    feed->drawer()->entries()[0]->click();
    settle();
    EXPECT_NE(topAs<About>(), nullptr);
    nav->pop();
    settle();
    EXPECT_FALSE(feed->drawer()->isVisible());
}

TEST_F(FeedTest, FrenchFeedLogsItsMissingBannerOnce)
{
    // Made before the feed so that lines written while it is built are caught too.
    velnor::LogCapture log;
    auto* page = new FeedScreenFR(QStringLiteral("FR"), viewer, QStringLiteral("me"),
                                  QStringLiteral("étudiant terminale"), 12);
    nav->push(page);
    ASSERT_TRUE(WaitFor([page] { return !page->list()->isLoading(); }));
    int banner = 0;
    for (const QString& line : log.lines())
        banner += line.startsWith(QStringLiteral("Banner Ad failed to load: ")) ? 1 : 0;
    EXPECT_EQ(banner, 1);
    EXPECT_EQ(page->drawer()->entries().size(), 3);
    // The cast relies on the French feed creating its list as InfiniteScrollListViewFR.
    EXPECT_FALSE(static_cast<InfiniteScrollListViewFR*>(page->list())->bannerLoaded());
}

TEST_F(FeedTest, ACardBuiltAgainShowsTheLikesAndSavesLeftOnIt)
{
    delays::ManualScheduler clock;
    storePosts(3);
    InfiniteScrollListView* list = openFeed();
    toolkit::LazyListView* view = list->list();
    view->layoutNow();
    auto* card = view->rowWidget(0)->findChild<PostCard*>();
    ASSERT_NE(card, nullptr);
    card->likeButton()->tap();
    card->saveButton()->tap();
    // The clock is moved on by hand, so the taps take effect without real waiting.
    clock.advance(200);
    EXPECT_EQ(card->likeCount(), 1);

    view->reset();   // as when the row went far away and came back
    view->layoutNow();
    settle();
    auto* again = view->rowWidget(0)->findChild<PostCard*>();
    ASSERT_NE(again, nullptr);
    // A different object shows that the row was really built again, so the state checked below
    // came from the list's post and not from the old widget.
    EXPECT_NE(again, card);
    EXPECT_EQ(again->likeCount(), 1);
    EXPECT_EQ(again->saveCount(), 1);
    EXPECT_TRUE(again->likeButton()->isLiked());
    EXPECT_TRUE(again->saveButton()->isSaved());
}

