/*
 * Drives the Algerian post list against the fixture's store: paging, the counting of teachers'
 * posts, the posting prompt, course promotions and the bar of the feed screen. The lists' page
 * requests go through `reads`, which counts them and can fail or hold a chosen one, so a test can
 * tell a request that was never made from one that brought nothing. A test stores its posts, users
 * or courses first, then pushes a list on the navigator, waits until it is idle and compares what
 * the list holds with documents read back from the store. The session outlives a single test, so
 * whatever a test puts there has to be taken out again, by TearDown or by the test itself.
 */
#include "dz_list_scroll.h"
#include "page_reads_support.h"
#include "posts_support.h"
#include "wait_for.h"
#include "../../tutorials/teachers/failing_store.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "cloud/core/wait.h"
#include "common/log.h"
#include "screens/feed/feed_screen.h"
#include "screens/feed/infinite_scroll_list_view_dz.h"
#include "screens/feed/post_screen.h"
#include "screens/feed/search_posts_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "toolkit/dialogs.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/network_image.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using posts_test::PostSpec;
using posts_test::Reads;

namespace {

// The post type that makes the list treat a post as a teacher's. In these tests only posts stored
// with it are counted as seen or dropped for having been seen too often.
const QString kListTeacher = QStringLiteral("استاذ");

// googletest builds a new fixture object for each test, so `reads` starts fresh each time, while
// the list's page reader is static and has to be installed and removed by hand.
class DzListTest : public posts_test::PostsFixture {
protected:
    void SetUp() override
    {
        PostsFixture::SetUp();
        // The reader keeps a plain pointer to this fixture's member, so it must not be called once
        // the test is over; TearDown replaces it with an empty one.
        Reads* r = &reads;
        InfiniteScrollListViewDZ::setPageReader([r](cloud::Query query) { return r->read(std::move(query)); });
        // Without ads and courses, the item positions that tests check do not depend on what an
        // earlier test left in the session.
        session().setSquareAdAvailable(false);
        session().setVideoAdAvailable(false);
        session().setWebBannerAdAvailable(false);
        session().setSidebarAdAvailable(false);
        session().setPriorityCourses({});
        session().setExcellenceCourses({});
    }
    void TearDown() override
    {
        // The reader goes first, while `reads` still exists; the member is destroyed with the
        // fixture right after this method.
        InfiniteScrollListViewDZ::setPageReader({});
        session().setPriorityCourses({});
        session().setExcellenceCourses({});
        PostsFixture::TearDown();
    }
    // `n` Algerian posts, newest first d00, d01, ...; `teacherSeen` gives
    // some of them to a teacher with that `seen`.
    void storePosts(int n, QMap<int, qint64> teacherSeen = {}, int moroccan = 2)
    {
        // Each post is a minute older than the one before it, so newest first is the same as index
        // order: d00 at 12:00, d01 at 11:59, d32 at 11:28.
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        for (int i = 0; i < n; ++i) {
            PostSpec s;
            // Two digits with a leading zero, as in d07; expectedIds() builds its names in the
            // same way, and the two must stay alike.
            s.id = QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'));
            s.country = QStringLiteral("DZ");
            s.published = start.addSecs(-60 * i);
            if (teacherSeen.contains(i))
                s.type = kListTeacher;
            // `seen` is put into the finished field map, so a teacher's post starts from exactly
            // the number the test gave.
            cloud::ValueMap m = posts_test::postMap(s);
            if (teacherSeen.contains(i))
                m.insert(QStringLiteral("seen"), cloud::Value(teacherSeen[i]));
            cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("posts")).doc(s.id).set(m));
        }
        // These posts keep the default country of PostSpec and fall between the Algerian ones: m0
        // is published at 11:59:30, after d01 and before d00. A list that did not filter by
        // country would show m0 in second place, and the id comparisons would fail.
        for (int i = 0; i < moroccan; ++i) {
            PostSpec s;
            s.id = QStringLiteral("m%1").arg(i);
            s.published = start.addSecs(-60 * i - 30);
            posts_test::storePost(s);
        }
    }
    // Pass false when the list cannot become idle, as with a held page, or when the test must act
    // before the first reads are done. The wait would otherwise run until its time is up.
    InfiniteScrollListViewDZ* openList(bool waitForPages = true)
    {
        auto* list = new InfiniteScrollListViewDZ(QStringLiteral("DZ"), viewer, QStringLiteral("me"),
                                                  QStringLiteral("طالب بكالوريا"), QStringLiteral("رياضيات"),
                                                  QString());
        nav->push(list);
        if (waitForPages) {
            // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does
            // not compile in a function that returns one.
            EXPECT_TRUE(WaitFor([list] { return !list->isLoading() && list->bodyShown(); }));
        }
        settle();
        return list;
    }
    // The condition also holds before a load begins, so this must directly follow a call that
    // starts one, such as loadMorePosts() or refresh().
    void waitIdle(InfiniteScrollListViewDZ* list)
    {
        EXPECT_TRUE(WaitFor([list] { return !list->isLoading(); }));
        settle();
    }
    // Takes the ids from the posts the list holds and not from its rows, so posts far outside the
    // viewport are included and the order can be compared.
    static QStringList ids(const InfiniteScrollListViewDZ* list)
    {
        QStringList out;
        for (const cloud::ValueMap& p : list->posts())
            out << p.value(QStringLiteral("postId")).toString();
        return out;
    }
    // The range is half open: 0 to 30 gives d00 to d29, less the indexes in `skip`.
    static QStringList expectedIds(int from, int to, QSet<int> skip = {})
    {
        QStringList out;
        for (int i = from; i < to; ++i)
            if (!skip.contains(i))
                out << QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }
    // A null value leaves its field out of the write, and the merge keeps what the document
    // already has. Null therefore means a missing field only when the document did not hold that
    // field before.
    void setModeration(cloud::Value banned, cloud::Value warnings)
    {
        cloud::ValueMap m;
        if (!banned.isNull())
            m.insert(QStringLiteral("banned"), banned);
        if (!warnings.isNull())
            m.insert(QStringLiteral("warnings"), warnings);
        cloud::SetOptions merge;
        merge.merge = true;
        cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("users/") + viewer).set(m, merge));
    }

    // Calls are numbered from 1 across all lists of the test: `failing` and `held` name calls by
    // that number, and a held call goes on when `gate` is released.
    Reads reads;
};

} // namespace

// Two pages at start, then one per scroll to the end; an empty page ends
// paging; a refresh starts over.
TEST_F(DzListTest, PagesUntilAnEmptyPageThenRefresh)
{
    // With pages of 15, 33 posts take four reads: two full pages at the start, then d30 to d32,
    // then an empty page.
    storePosts(33);
    InfiniteScrollListViewDZ* list = openList();
    EXPECT_EQ(ids(list), expectedIds(0, 30));
    EXPECT_EQ(reads.calls, 2);
    // The third page brings only 3 of 15 posts, yet it does not end the feed; the list finds the
    // end by asking once more.
    list->loadMorePosts();
    waitIdle(list);
    EXPECT_EQ(ids(list), expectedIds(0, 33));
    list->loadMorePosts();
    waitIdle(list);
    EXPECT_EQ(reads.calls, 4);
    EXPECT_FALSE(list->hasCursor()) << "the empty page ends the feed";
    // Without a cursor neither way of asking for more starts a read, so the count stays at 4.
    list->loadMorePosts();
    list->onScroll();
    settle();
    EXPECT_EQ(reads.calls, 4);
    // A refresh forgets the 33 posts and loads two pages from the top again, so 30 posts remain
    // and the calls go from 4 to 6.
    list->refresh();
    waitIdle(list);
    EXPECT_EQ(ids(list), expectedIds(0, 30));
    EXPECT_EQ(reads.calls, 6);
}

// A teacher's post stays in the list up to a `seen` of 1000 and is dropped above it. So d20 with
// 1000 still shows and is counted to 1001, while d02 with 1001 is left out and keeps its number.
TEST_F(DzListTest, TeachersPostsCountedOnceAndRetiredOverTheBudget)
{
    // d01 at the budget, d02 over it, d03 already seen by the viewer; d20 and
    // the whole third page (d30..d44) over the budget.
    QMap<int, qint64> teachers{{1, 999}, {2, 1001}, {3, 5}, {20, 1000}};
    // d30 to d44 are exactly the third page, after two pages of 15, so that whole page is dropped.
    // With another page size this part of the test would no longer meet a fully dropped page.
    for (int i = 30; i < 45; ++i)
        teachers.insert(i, 2000);
    storePosts(50, teachers);
    cloud::ValueMap listed;
    // The viewer is already among the viewers of d03, so the post shows but its `seen` must stay
    // at 5.
    listed.insert(QStringLiteral("viewsUids"), cloud::Value(QStringList{viewer}));
    cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("posts/d03")).update(listed));

    InfiniteScrollListViewDZ* list = openList();
    EXPECT_EQ(ids(list), expectedIds(0, 30, {2}));
    // openList() does not wait for the counts to be written, so the store is asked until both have
    // arrived: d01 from 999 to 1000 and d20 from 1000 to 1001.
    ASSERT_TRUE(WaitFor([] {
        return posts_test::readDocument(QStringLiteral("posts/d01")).value(QStringLiteral("seen")).toInt() == 1000
               && posts_test::readDocument(QStringLiteral("posts/d20")).value(QStringLiteral("seen")).toInt() == 1001;
    }));
    // Counting also records the viewer in the post, which is what keeps the same viewer from being
    // counted again, as d03 shows.
    EXPECT_EQ(posts_test::readDocument(QStringLiteral("posts/d01")).value(QStringLiteral("viewsUids")).toStringList(),
              QStringList{viewer});
    EXPECT_EQ(posts_test::readDocument(QStringLiteral("posts/d02")).value(QStringLiteral("seen")).toInt(), 1001);
    EXPECT_EQ(posts_test::readDocument(QStringLiteral("posts/d03")).value(QStringLiteral("seen")).toInt(), 5);
    EXPECT_EQ(posts_test::readDocument(QStringLiteral("posts/d00")).value(QStringLiteral("seen")).toInt(), 0)
        << "a student's post is never counted";
    // The list shows the counted values at once.
    EXPECT_EQ(list->posts()[1].value(QStringLiteral("seen")).toInt(), 1000);

    // A page wholly dropped adds nothing, yet the next one follows it.
    list->loadMorePosts();
    waitIdle(list);
    EXPECT_EQ(ids(list), expectedIds(0, 30, {2}));
    // A page whose posts were all dropped differs from an empty one: the cursor has moved past
    // d44, and the next read starts at d45.
    EXPECT_TRUE(list->hasCursor());
    list->loadMorePosts();
    waitIdle(list);
    // d02 and d30 to d44 make 16 dropped posts, so 34 of the 50 remain and d45 directly follows
    // d29.
    QSet<int> dropped{2};
    for (int i = 30; i < 45; ++i)
        dropped.insert(i);
    EXPECT_EQ(ids(list), expectedIds(0, 50, dropped));
}

TEST_F(DzListTest, AFailedPageIsAskedAgain)
{
    storePosts(40);
    // Call 2 is the second page of the opening load. Its failure leaves d00 to d14 and a cursor
    // that still stands after d14.
    reads.failing = {2};
    InfiniteScrollListViewDZ* list = openList();
    EXPECT_EQ(ids(list), expectedIds(0, 15));
    EXPECT_TRUE(list->hasCursor());
    // The retry starts from that same cursor and brings d15 to d29; a cursor moved on by the
    // failure would have brought d30 instead.
    list->loadMorePosts();
    waitIdle(list);
    EXPECT_EQ(ids(list), expectedIds(0, 30)) << "the failed page is not skipped";
}

TEST_F(DzListTest, ScrollingWhileLoadingAndARefreshDuringAHeldPage)
{
    storePosts(40);
    // The second opening page hangs in the reader, so the list stays in its loading state until
    // the gate is released. That is why openList() must not wait here.
    reads.held = {2};
    InfiniteScrollListViewDZ* list = openList(false);
    ASSERT_TRUE(WaitFor([this] { return reads.calls == 2; }));
    ASSERT_TRUE(list->isLoading());
    list->loadMorePosts();
    list->onScroll();
    settle();
    EXPECT_EQ(reads.calls, 2) << "nothing starts while a page loads";

    // The spy is created after the first page has ended, so it counts the two pages of the refresh
    // and then the held one.
    QSignalSpy finished(list, &InfiniteScrollListViewDZ::pageFinished);
    list->refresh();
    // Both pages of the refresh must be in before the gate opens. The old page then arrives last,
    // when accepting it would append d15 to d29 a second time.
    ASSERT_TRUE(WaitFor([&] { return finished.count() >= 2 && !list->isLoading(); }));
    Q_EMIT reads.gate.released();
    ASSERT_TRUE(WaitFor([&] { return finished.count() >= 3; }));
    settle();
    EXPECT_EQ(ids(list), expectedIds(0, 30)) << "the held page from before the refresh is dropped";
}

// What a tap on the posting prompt does, by the user's stored fields.
TEST_F(DzListTest, PromptByModeration)
{
    // A null `banned` or `warnings` stands for a field the user's document lacks; `document` false
    // stands for a user without any document.
    struct Case {
        const char* name;
        bool document;
        cloud::Value banned, warnings;
        bool refused;
    };
    // The prompt refuses a banned user and one with three warnings. Two warnings, missing fields
    // or a missing document still open the composer.
    const Case cases[] = {
        {"no fields", true, {}, {}, false},
        {"two warnings", true, false, qint64(2), false},
        {"three warnings", true, false, qint64(3), true},
        {"banned", true, true, qint64(0), true},
        {"no document", false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("users/") + viewer;
        // The list itself adds missing fields and setModeration() merges, so a document left from
        // the case before could hide that a field is missing.
        cloud::blockingWait(cloud::firestore()->doc(path).del());
        if (c.document) {
            posts_test::storeUser(viewer, QStringLiteral("DZ"));
            setModeration(c.banned, c.warnings);
        }
        // Taken before the list is opened, because the list fills in missing fields once it reads
        // the document.
        const cloud::ValueMap before = posts_test::readDocument(path);
        const int depth = nav->depth();
        // Tapped before the fields are read: the tap waits for the read.
        InfiniteScrollListViewDZ* list = openList(false);
        list->promptTapped();
        ASSERT_TRUE(WaitFor([&] { return list->moderation().has_value(); }));
        settle();
        // The button exists only while the refusal dialog is open, so a null pointer is the right
        // result when the user may post.
        QPushButton* ok = toolkit::dialogButton(list, QStringLiteral("حسنًا"));
        EXPECT_EQ(ok != nullptr, c.refused);
        EXPECT_EQ(topAs<PostScreen>() != nullptr, !c.refused);
        EXPECT_EQ(posts_test::documentExists(path), c.document) << "nothing is created";
        // The whole document is compared, so the test also fails if the list changes a field that
        // was already set or adds another one.
        cloud::ValueMap expected = before;
        if (c.document) {
            if (c.banned.isNull())
                expected.insert(QStringLiteral("banned"), false);
            if (c.warnings.isNull())
                expected.insert(QStringLiteral("warnings"), qint64(0));
        }
        EXPECT_EQ(posts_test::readDocument(path), expected) << "only the missing fields are added";
        if (ok)
            ok->click();
        settle();
        // There is one screen to pop after a refusal and two when the composer opened over the
        // list. The limit of 4 ends the loop even if popping stopped lowering the depth.
        for (int i = 0; i < 4 && nav->depth() > depth; ++i) {
            nav->pop();
            settle();
        }
    }
}

TEST_F(DzListTest, CourseImpressionsInStoreAndInTheFirstList)
{
    for (const char* id : {"c1", "c2"}) {
        cloud::ValueMap course;
        course.insert(QStringLiteral("tutorialID"), QString::fromUtf8(id));
        course.insert(QStringLiteral("impressions"), qint64(4));
        cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("tutorials/") + id).set(course));
        // The session hands out a pointer to its own list here, so the courses appended are the
        // same ones that incrementImpressions() can change in memory.
        session().priorityCoursesToCount()->append(course);
    }
    // Given a list, the call raises both the stored count and the matching entry in that list;
    // given nullptr, it raises the stored one alone. So c2 ends at 5 in both places, and c1 at 5
    // in the store but 4 in memory.
    cloud::blockingWait(InfiniteScrollListViewDZ::incrementImpressions(QStringLiteral("c2"), session().priorityCoursesToCount()));
    cloud::blockingWait(InfiniteScrollListViewDZ::incrementImpressions(QStringLiteral("c1"), nullptr));
    EXPECT_EQ(posts_test::readDocument(QStringLiteral("tutorials/c1")).value(QStringLiteral("impressions")).toInt(), 5);
    EXPECT_EQ(posts_test::readDocument(QStringLiteral("tutorials/c2")).value(QStringLiteral("impressions")).toInt(), 5);
    EXPECT_EQ(session().priorityCourses()[0].value(QStringLiteral("impressions")).toInt(), 4) << "counted in the store only";
    EXPECT_EQ(session().priorityCourses()[1].value(QStringLiteral("impressions")).toInt(), 5);
    // A missing course: logged, nothing in memory.
    QList<cloud::ValueMap>& inMemory = *session().priorityCoursesToCount();
    // The copy of c1 starts at 4 and gets an id that no document has. It must still be 4
    // afterwards, because memory follows only a count that reached the store.
    inMemory.append(inMemory[0]);
    inMemory[2].insert(QStringLiteral("tutorialID"), QStringLiteral("gone"));
    cloud::blockingWait(InfiniteScrollListViewDZ::incrementImpressions(QStringLiteral("gone"), session().priorityCoursesToCount()));
    EXPECT_EQ(session().priorityCourses()[2].value(QStringLiteral("impressions")).toInt(), 4);
}

TEST_F(DzListTest, NarrowListShowsBannerPromptAndPromotionsAmongPosts)
{
    for (const char* id : {"c1", "c2"}) {
        cloud::ValueMap course;
        course.insert(QStringLiteral("tutorialID"), QString::fromUtf8(id));
        // The name carries markup so that the label's text format matters: read as rich text it
        // would show a bold T.
        course.insert(QStringLiteral("teacher"), QStringLiteral("<b>T</b>"));
        course.insert(QStringLiteral("impressions"), qint64(0));
        cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("tutorials/") + id).set(course));
        session().excellenceCoursesToCount()->append(course);
    }
    storePosts(40);
    // The window gets its width before the list is opened; 500 lies below the 600 pixels from
    // which the list is wide.
    window->resize(500, 700);
    settle();
    InfiniteScrollListViewDZ* list = openList();
    EXPECT_FALSE(list->isWide());
    const dz_feed::Layout& layout = list->layout();
    // An ASSERT, since the lines below read items up to index 29 and a shorter list would be
    // indexed past its end.
    ASSERT_GT(layout.items.size(), 30);
    EXPECT_EQ(layout.items[0].kind, dz_feed::ItemKind::Banner);
    EXPECT_EQ(layout.items[1].kind, dz_feed::ItemKind::Prompt);
    EXPECT_EQ(layout.items[14].kind, dz_feed::ItemKind::Promotion);
    EXPECT_EQ(layout.items[29].kind, dz_feed::ItemKind::Promotion);

    // The promotion is counted once, when more than half of its media shows.
    toolkit::LazyListView* view = list->list();
    view->layoutNow();
    // The layout runs before this so that rowTop() works from placed rows, and again after it so
    // that row 14 is built when it is asked for.
    view->setScrollOffset(view->rowTop(14));
    view->layoutNow();
    ASSERT_TRUE(WaitFor([list] { return list->promoImpressionCounted(); }));
    QWidget* row = view->rowWidget(14);
    ASSERT_NE(row, nullptr);
    // The test does not assume which of the two courses fills the slot; the row itself names it.
    const QString shown = row->property("tutorialID").toString();
    ASSERT_TRUE(WaitFor([&] {
        return posts_test::readDocument(QStringLiteral("tutorials/") + shown).value(QStringLiteral("impressions")).toInt() == 1;
    }));
    // The teacher's name is plain text.
    QLabel* name = row->findChild<QLabel*>(QStringLiteral("teacherName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    // The second promotion comes into view as well, but the list has already counted one and must
    // not count another.
    view->setScrollOffset(view->rowTop(29));
    view->layoutNow();
    settle();
    // The sum over both courses does not depend on which course the promotion and the banner each
    // took.
    int total = 0;
    for (const char* id : {"c1", "c2"})
        total += int(posts_test::readDocument(QStringLiteral("tutorials/") + id).value(QStringLiteral("impressions")).toInt());
    // The course banner at the top counts its own course once as well.
    EXPECT_EQ(total, 2) << "one impression per list, one for the course banner";
}

TEST_F(DzListTest, FeedScreenBarByWidthAndItsButtons)
{
    storePosts(3);
    session().setFollowing(QStringList{QStringLiteral("followed")});
    // The two widths lie on either side of the limit: 599 gives the bar and a narrow list, 600 a
    // wide list without the bar.
    for (const auto& [width, bar] : {std::pair{599, true}, std::pair{600, false}}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        settle();
        auto* page = new FeedScreen(QStringLiteral("DZ"), viewer, QStringLiteral("me"), QStringLiteral("طالب بكالوريا"),
                                    QStringLiteral("رياضيات"), QString());
        nav->push(page);
        settle();
        EXPECT_EQ(page->hasAppBar(), bar);
        EXPECT_EQ(page->list()->isWide(), !bar);
        // The buttons are tried only where the bar exists. Each opened screen is popped before the
        // next click, so topAs() cannot find one left from an earlier click.
        if (bar) {
            page->searchButton()->click();
            settle();
            EXPECT_NE(topAs<SearchPostsScreen>(), nullptr);
            nav->pop();
            settle();
            page->notificationsButton()->click();
            settle();
            EXPECT_NE(topAs<NotificationsScreen>(), nullptr);
            nav->pop();
            settle();
            page->roomsButton()->click();
            settle();
            EXPECT_NE(topAs<RoomsScreen>(), nullptr);
            nav->pop();
            settle();
        }
        nav->pop();
        settle();
    }
    // The fixture's own SetUp and TearDown do not touch this value, so the test clears it.
    session().setFollowing({});
}

// After a failed read of the user's fields, a tap shows the failure and
// neither the refusal nor the composer; the next tap reads again, and only a
// read that says banned or three warnings refuses.
TEST_F(DzListTest, PromptAfterAFailedModerationRead)
{
    struct Case {
        const char* name;
        cloud::Value banned, warnings;
        bool refused;
    };
    const Case cases[] = {
        {"then banned", true, qint64(0), true},
        {"then three warnings", false, qint64(3), true},
        {"then two warnings", false, qint64(2), false},
    };
    storePosts(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posts_test::storeUser(viewer, QStringLiteral("DZ"));
        setModeration(c.banned, c.warnings);
        // With the history emptied, the last message below can only come from this case.
        toolkit::clearSnackBarHistory();
        const int depth = nav->depth();
        InfiniteScrollListViewDZ* list = nullptr;
        {
            // The user's fields were stored before this point, and all reads of them that the test
            // is about happen inside this scope. Once failReads is off, the same store gives the
            // real values back.
            teacherstest::ScopedFailingStore failing;
            failing.store->failReads = true;
            list = openList(false);
            ASSERT_TRUE(WaitFor([&] { return list->bodyShown(); }));
            // The spy exists before the tap, so a read that fails at once is counted too.
            QSignalSpy read(list, &InfiniteScrollListViewDZ::moderationFinished);
            list->promptTapped();
            ASSERT_TRUE(WaitFor([&] { return read.count() >= 1 && !toolkit::snackBarHistory().isEmpty(); }));
            settle();
            // A failed read leaves the value empty instead of taking a default. That is what makes
            // the next tap read again.
            EXPECT_FALSE(list->moderation().has_value());
            EXPECT_TRUE(toolkit::snackBarHistory().last().contains(QStringLiteral("The service is currently unavailable.")))
                << toolkit::snackBarHistory().last().toStdString();
            EXPECT_EQ(toolkit::dialogButton(list, QStringLiteral("حسنًا")), nullptr) << "a failed read is no refusal";
            EXPECT_EQ(topAs<PostScreen>(), nullptr) << "posting stays refused meanwhile";

            // The store answers again.
            failing.store->failReads = false;
            // This tap reads the fields as stored and decides by them: a refusal for the first two
            // cases, the composer for two warnings.
            list->promptTapped();
            ASSERT_TRUE(WaitFor([&] { return list->moderation().has_value(); }));
            settle();
            QPushButton* ok = toolkit::dialogButton(list, QStringLiteral("حسنًا"));
            EXPECT_EQ(ok != nullptr, c.refused);
            EXPECT_EQ(topAs<PostScreen>() != nullptr, !c.refused);
            if (ok)
                ok->click();
            settle();
        }
        for (int i = 0; i < 4 && nav->depth() > depth; ++i) {
            nav->pop();
            settle();
        }
    }
}

// A course's missing text fields show as nothing; a course without an id is
// left out of the promotions; the picture is half the window's height high.
TEST_F(DzListTest, PromotionOfACourseWithMissingFields)
{
    cloud::ValueMap noId;
    noId.insert(QStringLiteral("teacher"), QStringLiteral("Nameless course"));
    noId.insert(QStringLiteral("creatorUid"), QStringLiteral("t1"));
    cloud::ValueMap bare;
    bare.insert(QStringLiteral("tutorialID"), QStringLiteral("c1"));
    bare.insert(QStringLiteral("impressions"), qint64(0));
    cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("tutorials/c1")).set(bare));
    // The two courses without an id come first and must each be skipped with a log line; the one
    // with an id sits in the other group and is then left to fill slot 14.
    session().setPriorityCourses({noId, noId});
    session().setExcellenceCourses({bare});
    storePosts(40);
    window->resize(500, 700);
    settle();
    // The capture starts before the list is opened, because courses are skipped while the list
    // puts its layout together.
    velnor::LogCapture log;
    InfiniteScrollListViewDZ* list = openList();
    EXPECT_EQ(log.lines().count(QStringLiteral("Skipping a course without an id")), 2) << log.joined().toStdString();
    ASSERT_EQ(list->layout().items[14].kind, dz_feed::ItemKind::Promotion);
    toolkit::LazyListView* view = list->list();
    // Ten pixels of a picture about 350 high are enough to have the row built, and far too few to
    // count an impression.
    QWidget* media = dz_testing::showBottomOf(view, 14, QStringLiteral("promotionMedia:14"), 10);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->height(), window->height() / 2);
    QWidget* row = view->rowWidget(14);
    EXPECT_EQ(row->property("tutorialID").toString(), QStringLiteral("c1"));
    auto* name = row->findChild<QLabel*>(QStringLiteral("teacherName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString());
    for (QLabel* label : row->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("null"))) << label->objectName().toStdString();

    // No author to open.
    const int depth = nav->depth();
    auto* author = row->findChild<QWidget*>(QStringLiteral("teacherBlock"));
    ASSERT_NE(author, nullptr);
    // The course has no creatorUid, so the click must leave the navigator as deep as it was.
    QTest::mouseClick(author, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_EQ(nav->depth(), depth);
    EXPECT_FALSE(posts_test::documentExists(QStringLiteral("tutorials/null")));
}

// The promotion is counted when more than half of its picture shows: not at
// exactly half, once at one pixel more, and not again.
TEST_F(DzListTest, PromotionCountedJustOverHalfVisibleOnly)
{
    cloud::ValueMap course;
    course.insert(QStringLiteral("tutorialID"), QStringLiteral("c1"));
    course.insert(QStringLiteral("teacher"), QStringLiteral("T"));
    course.insert(QStringLiteral("impressions"), qint64(0));
    cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("tutorials/c1")).set(course));
    session().priorityCoursesToCount()->append(course);
    storePosts(40);
    window->resize(500, 700);
    settle();
    InfiniteScrollListViewDZ* list = openList();
    ASSERT_EQ(list->layout().items[14].kind, dz_feed::ItemKind::Promotion);
    toolkit::LazyListView* view = list->list();
    const QString media = QStringLiteral("promotionMedia:14");
    // Reads the store at each call, so a wait on it notices a count that is written later.
    auto impressions = [] {
        return posts_test::readDocument(QStringLiteral("tutorials/c1")).value(QStringLiteral("impressions")).toInt();
    };

    QWidget* picture = dz_testing::showBottomOf(view, 14, media, 0);
    ASSERT_NE(picture, nullptr);
    // With an even height the half is a whole number of pixels. A picture of 350 must not count at
    // 175 and must count at 176.
    ASSERT_EQ(picture->height() % 2, 0);
    settle();
    dz_testing::showBottomOf(view, 14, media, picture->height() / 2);
    settle();
    EXPECT_FALSE(list->promoImpressionCounted()) << "exactly half";
    dz_testing::showBottomOf(view, 14, media, picture->height() / 2 + 1);
    ASSERT_TRUE(WaitFor([&] { return list->promoImpressionCounted() && impressions() == 1; }));
    // The picture leaves and returns twice, once in full and once just over half, and the count
    // must stay at 1.
    for (int visible : {0, picture->height(), 0, picture->height() / 2 + 1}) {
        dz_testing::showBottomOf(view, 14, media, visible);
        settle();
    }
    EXPECT_EQ(impressions(), 1);
}

// The list built, the session's photo and promoted courses change: the prompt
// and the promotions follow without a new list; a list that is gone is left
// alone.
TEST_F(DzListTest, PromptPhotoAndPromotionsFollowTheSession)
{
    const QString before = QStringLiteral("https://cdn.example.net/before.jpg");
    const QString after = QStringLiteral("https://cdn.example.net/after.jpg");
    session().setPhotoUrl(before);
    QList<cloud::ValueMap> courses;
    for (const char* id : {"c1", "c2"}) {
        cloud::ValueMap course;
        course.insert(QStringLiteral("tutorialID"), QString::fromUtf8(id));
        course.insert(QStringLiteral("teacher"), QStringLiteral("T"));
        course.insert(QStringLiteral("impressions"), qint64(0));
        cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("tutorials/") + id).set(course));
        courses.append(course);
    }
    storePosts(40);
    window->resize(500, 700);
    settle();
    InfiniteScrollListViewDZ* list = openList();
    const auto promotions = [list] {
        int n = 0;
        for (const dz_feed::LayoutItem& item : list->layout().items)
            n += item.kind == dz_feed::ItemKind::Promotion ? 1 : 0;
        return n;
    };
    EXPECT_EQ(promotions(), 0);
    QWidget* prompt = list->findChild<QWidget*>(QStringLiteral("postingPrompt"));
    ASSERT_NE(prompt, nullptr);
    // The QPointer turns null if the avatar is destroyed, which tells an updated prompt from one
    // that was built anew.
    QPointer<toolkit::NetworkImage> avatar = prompt->findChild<toolkit::NetworkImage*>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->address(), before);

    session().setPhotoUrl(after);
    ASSERT_FALSE(avatar.isNull()) << "the same prompt, not a new one";
    // Checked without running the event loop: the new address reaches the avatar within the call
    // to setPhotoUrl().
    EXPECT_EQ(avatar->address(), after);

    session().setExcellenceCourses(courses);
    settle();
    ASSERT_GT(list->layout().items.size(), 30);
    EXPECT_EQ(list->layout().items[14].kind, dz_feed::ItemKind::Promotion);
    // Among 40 posts there are two places for a promotion, at items 14 and 29.
    EXPECT_EQ(promotions(), 2);
    session().setExcellenceCourses({});
    settle();
    EXPECT_EQ(promotions(), 0) << "the courses left the session";

    QPointer<InfiniteScrollListViewDZ> held(list);
    nav->pop();
    settle();
    // If the navigator has already deleted the list, the pointer is null and the delete does
    // nothing; otherwise the list ends here, and the avatar with it.
    delete held.data();
    ASSERT_TRUE(avatar.isNull());
    // The same session changes as before, now without a list to receive them; they must pass
    // without reaching the deleted widgets.
    session().setPhotoUrl(before);
    session().setExcellenceCourses(courses);
    settle();
    // TearDown clears the courses but not the photo, so the test does it.
    session().setPhotoUrl({});
}
