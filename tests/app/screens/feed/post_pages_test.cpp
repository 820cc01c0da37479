/*
 * Runs the saved-posts page, an author's posts page and the single-post page against posts written
 * straight into the store. Each test creates a page, attaches a signal spy to it before pushing it
 * on the navigator, and waits for that signal before checking what is shown. The stored posts
 * differ in author, savers and minute of publication, so a list of ids is enough to check both the
 * filter and the order.
 */
#include "posts_support.h"
#include "wait_for.h"

#include "screens/profile/my_posts_page.h"
#include "screens/profile/post_screen.h"
#include "screens/profile/saved_post_screen.h"
#include "toolkit/lazy_list_view.h"
#include "widgets/post_card.h"
#include "widgets/post_card_list.h"

#include <QSignalSpy>

using posts_test::PostSpec;
using posts_test::PostsFixture;

namespace {

QStringList ids(const PostCardList* list)
{
    QStringList out;
    for (const cloud::ValueMap& p : list->posts())
        out << postText(p, QStringLiteral("postId"));
    return out;
}

// Only the minute of the date varies, so a larger minute means a newer post. Keep it within 0 to
// 59, since QTime is invalid outside that range.
PostSpec post(const char* id, int minute, QString uid = QStringLiteral("author-1"), QStringList save = {})
{
    PostSpec s;
    s.id = QString::fromLatin1(id);
    s.uid = std::move(uid);
    s.save = std::move(save);
    s.published = QDateTime(QDate(2026, 2, 1), QTime(10, minute), Qt::UTC);
    return s;
}

} // namespace

using PostPages = PostsFixture;

TEST_F(PostPages, SavedPostsAreReadOnceNewestFirst)
{
    // The viewer is among the savers of "old" and "new" but not of "other". As "other" is the
    // newest of the three, a page that ignored the savers would list it first.
    posts_test::storePost(post("old", 1, QStringLiteral("a"), {viewer}));
    posts_test::storePost(post("new", 2, QStringLiteral("b"), {QStringLiteral("x"), viewer}));
    posts_test::storePost(post("other", 3, QStringLiteral("c"), {QStringLiteral("x")}));
    auto* page = new SavedPostScreen(QStringLiteral("MA"));
    QSignalSpy loaded(page, &SavedPostScreen::postsLoaded);
    nav->push(page);
    ASSERT_TRUE(WaitFor([&] { return loaded.count() == 1; }));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Saved Posts"));
    EXPECT_EQ(ids(page->list()), QStringList({"new", "old"}));

    // Saved elsewhere later: not shown until the page opens again.
    posts_test::storePost(post("later", 4, QStringLiteral("d"), {viewer}));
    settle();
    EXPECT_EQ(ids(page->list()), QStringList({"new", "old"}));
}

TEST_F(PostPages, AnAuthorsPostsFollowTheStore)
{
    const struct {
        const char* name;
        bool own;
        const char* title;
    } cases[] = {{"own posts", true, "My Posts"}, {"someone else's", false, " Posts"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString author = c.own ? viewer : QStringLiteral("author-9");
        auto* page = new MyPostsPage(author, QStringLiteral("FR"));
        QSignalSpy changed(page, &MyPostsPage::postsChanged);
        nav->push(page);
        EXPECT_EQ(page->appBar()->title(), QString::fromUtf8(c.title));
        ASSERT_TRUE(WaitFor([&] { return changed.count() >= 1; }));
        EXPECT_TRUE(page->hasFirstResult());
        EXPECT_TRUE(page->list()->posts().isEmpty()) << "an empty list, no longer a progress indicator";
        EXPECT_TRUE(page->list()->isVisible());

        // Both cases run against the same store, so each uses its own ids for the author's posts.
        posts_test::storePost(post(c.own ? "mine1" : "theirs1", 1, author));
        posts_test::storePost(post(c.own ? "mine2" : "theirs2", 2, author));
        posts_test::storePost(post("elsewhere", 3, QStringLiteral("somebody")));
        // The page is already open here, so the posts can only arrive by following the store. The
        // third post has another author and must not raise the size to 3.
        ASSERT_TRUE(WaitFor([&] { return page->list()->posts().size() == 2; }));
        EXPECT_EQ(ids(page->list()).first(), QString::fromLatin1(c.own ? "mine2" : "theirs2")) << "newest on top";
        nav->pop();
        settle();
    }
}

TEST_F(PostPages, ANotificationOpensItsPostOrAnEmptyPage)
{
    posts_test::storePost(post("p1", 1));
    const struct {
        const char* id;
        bool card;
    } cases[] = {{"p1", true}, {"deleted", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto* page = new postcommentsscreen(QStringLiteral("MA"), QString::fromLatin1(c.id));
        QSignalSpy loaded(page, &postcommentsscreen::loaded);
        nav->push(page);
        // A missing post must also end in the loaded signal. The page then has a null card and no
        // PostCard child, while the title stays the same.
        ASSERT_TRUE(WaitFor([&] { return loaded.count() == 1; }));
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("Post"));
        EXPECT_EQ(page->card() != nullptr, c.card);
        EXPECT_EQ(page->findChildren<PostCard*>().size(), c.card ? 1 : 0);
        nav->pop();
        settle();
    }
}
