/*
 * Tests the post search page against stored posts, with a page reader put between the page and the
 * store. The reader counts the reads and can hold the first one back until a signal is sent, which
 * lets a test act while a search is still running. Most checks go through open() and search(),
 * which push a page, type a text and wait for the search to end. The reader is shared by all
 * search pages, so the fixture installs it before each test and takes it out afterwards.
 */
#include "posts_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/firestore/firestore.h"
#include "screens/feed/search_posts_screen.h"
#include "toolkit/lazy_list_view.h"
#include "widgets/post_card.h"
#include "widgets/post_card_list.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using posts_test::PostSpec;
using posts_test::PostsFixture;

namespace {

// Carries just a signal, which the page reader can wait for and a test can emit at a moment of its
// choice.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the matches.
QStringList descriptions(const PostCardList* list)
{
    QStringList out;
    for (const cloud::ValueMap& p : list->posts())
        out << postText(p, QStringLiteral("description"));
    return out;
}

class SearchTest : public PostsFixture {
protected:
    void SetUp() override
    {
        PostsFixture::SetUp();
        // The reader gets pointers to the fixture's members, so the test and the reader work on
        // the same counter and switch.
        Gate* g = &gate;
        int* calls = &reads;
        bool* hold = &holdFirst;
        SearchPostsScreen::setPageReader([g, calls, hold](cloud::Query q) -> QCoro::Task<cloud::QuerySnapshot> {
            // The counter goes up on every read, before the switch is looked at. With holdFirst
            // set, read 1 waits for the gate and read 2 goes straight through. After the wait only
            // `q` is used, which the coroutine owns.
            if (++*calls == 1 && *hold)
                co_await qCoro(g, &Gate::released);
            co_return co_await q.get();
        });
    }
    void TearDown() override
    {
        // The installed reader points into this fixture, so it is removed before the fixture goes
        // away.
        SearchPostsScreen::setPageReader({});
        PostsFixture::TearDown();
    }
    void store(const QString& id, const QString& description, bool withText = true)
    {
        PostSpec s;
        s.id = id;
        s.description = description;
        posts_test::storePost(s);
        // postMap() always writes a description, so a post without one is made by storing it and
        // then deleting the field. An empty text would still be a description.
        if (!withText)
            cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("posts/") + id).update(
                {{QStringLiteral("description"), cloud::FieldValue::deleteField()}}));
    }
    // A second call in the same test puts another page on top of the first, which stays open.
    SearchPostsScreen* open(QStringList following = {})
    {
        auto* page = new SearchPostsScreen(viewer, QStringLiteral("DZ"), following);
        nav->push(page);
        settle();
        return page;
    }
    void search(SearchPostsScreen* page, const QString& text)
    {
        // Connected before the key press, so a search that ends at once is not missed.
        QSignalSpy done(page, &SearchPostsScreen::searchFinished);
        page->searchField()->setText(text);
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        WaitFor([&] { return done.count() >= 1; });
    }

    Gate gate;
    int reads = 0;
    // Has to be set before the first search, since only read number 1 can be held.
    bool holdFirst = false;
};

} // namespace

// A match must start the text and agree in case: "Math" finds "Mathématiques" but neither "math du
// soir" nor "Physique Math". The empty search finds every post that has a description, in code
// point order: capitals, then small letters, then Arabic. Post f has no such field and never
// appears.
TEST_F(SearchTest, FindsTextsThatBeginWithTheSearchExactly)
{
    store(QStringLiteral("a"), QStringLiteral("Math bac"));
    store(QStringLiteral("b"), QStringLiteral("math du soir"));
    store(QStringLiteral("c"), QStringLiteral("Mathématiques"));
    store(QStringLiteral("d"), QStringLiteral("Physique Math"));
    store(QStringLiteral("e"), QStringLiteral("رياضيات"));
    store(QStringLiteral("f"), QString(), false);   // no description at all
    SearchPostsScreen* page = open();
    EXPECT_FALSE(page->showsList()) << "\"No posts found.\" before the first search";
    EXPECT_EQ(page->emptyText()->text(), QStringLiteral("No posts found."));

    const struct {
        const char* text;
        QStringList found;
    } cases[] = {
        {"Math", {"Math bac", "Mathématiques"}},
        {"math", {"math du soir"}},
        {"رياض", {"رياضيات"}},
        {"Chimie", {}},
        {"", {"Math bac", "Mathématiques", "Physique Math", "math du soir", "رياضيات"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        search(page, QString::fromUtf8(c.text));
        EXPECT_EQ(descriptions(page->results()), c.found);
        EXPECT_EQ(page->showsList(), !c.found.isEmpty());
        EXPECT_FALSE(page->results()->hasTrailingProgress()) << "fewer than 15: no progress item";
    }
    // A matching Moroccan post is drawn with the Algerian texts.
    search(page, QStringLiteral("Math bac"));
    // Cards are built on layout, so this makes sure that one exists before it is looked up.
    page->results()->list()->layoutNow();
    auto* card = page->results()->findChild<PostCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->pdfEntry(), nullptr);
    EXPECT_NE(card->followButton(), nullptr);

    // The cards follow the list of followed uids the page was given.
    SearchPostsScreen* following = open({QStringLiteral("author-1")});
    search(following, QStringLiteral("Math bac"));
    following->results()->list()->layoutNow();
    auto* followed = following->results()->findChild<PostCard*>();
    ASSERT_NE(followed, nullptr);
    // "author-1" is the default author in PostSpec, so the post found is by someone in the given
    // list and its card offers no follow button.
    EXPECT_EQ(followed->followButton(), nullptr);
}

TEST_F(SearchTest, AFullPageKeepsTheProgressItemUntilAnEmptyPage)
{
    // Fifteen posts fill one page exactly. The numbers are padded to two digits, "cours 00" to
    // "cours 14", so that text order is number order; unpadded, "cours 10" would sort before
    // "cours 2".
    for (int i = 0; i < 15; ++i)
        store(QStringLiteral("p%1").arg(i), QStringLiteral("cours %1").arg(i, 2, 10, QLatin1Char('0')));
    SearchPostsScreen* page = open();
    search(page, QStringLiteral("cours"));
    EXPECT_EQ(page->results()->posts().size(), 15);
    EXPECT_TRUE(page->results()->hasTrailingProgress());

    // A fresh spy, so that only the end of the second read is counted and not the search above.
    QSignalSpy done(page, &SearchPostsScreen::searchFinished);
    toolkit::LazyListView* view = page->results()->list();
    // The largest offset is known only after layout, so this comes before the jump to the end.
    view->layoutNow();
    view->setScrollOffset(view->maxScrollOffset());
    // One wheel notch down (-120) while the list is already at its end, which should bring the
    // next page.
    QWheelEvent e(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &e);
    ASSERT_TRUE(WaitFor([&] { return done.count() >= 1; }));
    // Read 1 returned the 15 posts and read 2 returned none, which is how the page learns that
    // there are no more.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(page->results()->posts().size(), 15) << "the next page starts after the last one read";
    EXPECT_FALSE(page->results()->hasTrailingProgress());
    EXPECT_FALSE(page->moreAvailable());
}

TEST_F(SearchTest, TheNewestSearchWins)
{
    store(QStringLiteral("a"), QStringLiteral("alpha"));
    store(QStringLiteral("b"), QStringLiteral("beta"));
    holdFirst = true;
    SearchPostsScreen* page = open();
    // Uses submit() because search() would wait for an end that cannot come while the first read
    // is held.
    page->submit(QStringLiteral("al"));
    ASSERT_TRUE(page->isLoading());
    page->submit(QStringLiteral("be"));
    EXPECT_TRUE(page->results()->posts().isEmpty());
    EXPECT_EQ(reads, 1) << "no second read while one runs";
    QSignalSpy done(page, &SearchPostsScreen::searchFinished);
    // Lets the held read for "al" finish. Its result must be dropped and "be" read instead, so
    // "alpha" never reaches the list and the total is two reads.
    Q_EMIT gate.released();
    // Also waits for loading to stop, so that the checks do not run between the two reads.
    ASSERT_TRUE(WaitFor([&] { return done.count() >= 1 && !page->isLoading(); }));
    EXPECT_EQ(descriptions(page->results()), QStringList{QStringLiteral("beta")});
    EXPECT_EQ(reads, 2);
}

#include "search_test.moc"
