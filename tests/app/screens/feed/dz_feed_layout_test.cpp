/*
 * Tests where the narrow feed puts banner, prompt, posts, ads, promotions and the loading item.
 * narrowLayout() is given the post count, the ads on hand and the ad kind remembered from before,
 * and returns the items in order with the kind to remember next. The tests look at the fixed
 * positions and also check that inserted items neither displace nor repeat a post. PromoPicker is
 * tested apart from it, as it keeps state between calls to tie a course to a position.
 */
#include "screens/feed/dz_feed_layout.h"

#include <gtest/gtest.h>

using dz_feed::ItemKind;
using dz_feed::LayoutInput;
using dz_feed::narrowLayout;

namespace {

// Positions of the items of one kind.
QList<int> positionsOf(const dz_feed::Layout& layout, ItemKind kind)
{
    QList<int> out;
    for (int p = 0; p < layout.items.size(); ++p)
        if (layout.items[p].kind == kind)
            out.append(p);
    return out;
}

// Every post once, in loaded order; the loading item last.
void expectEveryPostOnce(const dz_feed::Layout& layout, int postCount)
{
    // Serves as the expected index and as the count: a skipped, repeated or misplaced post breaks
    // a comparison inside the loop, and posts missing at the end break the one after it.
    int next = 0;
    for (const dz_feed::LayoutItem& item : layout.items)
        if (item.kind == ItemKind::Post) {
            EXPECT_EQ(item.post, next++);
        }
    EXPECT_EQ(next, postCount);
    // Guards last() on an empty list. In a helper an ASSERT leaves only the helper, so the calling
    // test goes on.
    ASSERT_FALSE(layout.items.isEmpty());
    EXPECT_EQ(layout.items.last().kind, ItemKind::Loading);
    EXPECT_EQ(layout.items[0].kind, ItemKind::Banner);
    EXPECT_EQ(layout.items[1].kind, ItemKind::Prompt);
}

TEST(DzFeedLayout, AdSlots)
{
    struct Case {
        bool squareFirst, square, video;
        ItemKind first, second;   // Post where the slot shows no ad
        // Names the kind shown in the first slot, and is empty when that slot shows no ad.
        const char* lastAdKind;
    };
    // The two kinds are not treated alike. A lone video ad takes the first slot whatever
    // squareFirst says, while a lone square ad appears only when squareFirst is set. The second
    // slot is filled only when both kinds are on hand.
    const Case cases[] = {
        {true, true, true, ItemKind::SquareAd, ItemKind::VideoAd, "square"},
        {false, true, true, ItemKind::VideoAd, ItemKind::SquareAd, "video"},
        {true, true, false, ItemKind::SquareAd, ItemKind::Post, "square"},
        {false, true, false, ItemKind::Post, ItemKind::Post, ""},
        {true, false, true, ItemKind::VideoAd, ItemKind::Post, "video"},
        {false, false, true, ItemKind::VideoAd, ItemKind::Post, "video"},
        {true, false, false, ItemKind::Post, ItemKind::Post, ""},
        {false, false, false, ItemKind::Post, ItemKind::Post, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "squareFirst " << c.squareFirst << " square " << c.square << " video "
                                        << c.video);
        LayoutInput in;
        // Enough posts to reach past both slots, so an empty slot is due to the ads and not to a
        // short feed.
        in.postCount = 30;
        in.squareAd = c.square;
        in.videoAd = c.video;
        in.showSquareAdFirst = c.squareFirst;
        const dz_feed::Layout layout = narrowLayout(in);
        EXPECT_EQ(layout.items[dz_feed::kFirstAdSlot].kind, c.first);
        EXPECT_EQ(layout.items[dz_feed::kSecondAdSlot].kind, c.second);
        EXPECT_EQ(layout.lastAdKind, QString::fromUtf8(c.lastAdKind));
        expectEveryPostOnce(layout, 30);
    }
}

// The second slot follows the kind the first slot takes now, not a kind
// remembered from an earlier build with other ads.
TEST(DzFeedLayout, SecondSlotFollowsTheFirstWhateverWasRemembered)
{
    for (const char* remembered : {"", "video", "square"}) {
        SCOPED_TRACE(remembered);
        LayoutInput in;
        in.postCount = 30;
        in.squareAd = in.videoAd = in.showSquareAdFirst = true;
        in.lastAdKind = QString::fromUtf8(remembered);
        const dz_feed::Layout layout = narrowLayout(in);
        EXPECT_EQ(layout.items[4].kind, ItemKind::SquareAd);
        EXPECT_EQ(layout.items[10].kind, ItemKind::VideoAd);
    }
    // Without ads now, a remembered kind stays as it was.
    LayoutInput in;
    in.postCount = 30;
    in.lastAdKind = QStringLiteral("video");
    EXPECT_EQ(narrowLayout(in).lastAdKind, QStringLiteral("video"));
}

TEST(DzFeedLayout, Promotions)
{
    struct Case {
        const char* name;
        int posts;
        bool square, video;
        int promos;
        QList<int> at;
    };
    // The limit is the post count, not the number of items. With 29 posts the list has 33 items
    // (banner, prompt, one promotion, 29 posts, loading), so position 29 exists but is not below
    // 29 and gets no promotion.
    const Case cases[] = {
        {"no ads: every fifteenth below the post count", 50, false, false, 2, {14, 29, 44}},
        {"square ad: none at 14", 50, true, false, 2, {29, 44}},
        {"video ad: none at 14", 50, false, true, 2, {29, 44}},
        {"20 posts: 14 only", 20, false, false, 2, {14}},
        {"exactly 29 posts: 29 not due", 29, false, false, 2, {14}},
        {"empty promotion list: none", 50, false, false, 0, {}},
        {"14 posts: none", 14, false, false, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutInput in;
        in.postCount = c.posts;
        in.squareAd = c.square;
        in.videoAd = c.video;
        // Needed for the case with a square ad only, since a lone square ad takes no slot
        // otherwise.
        in.showSquareAdFirst = true;
        in.promoCount = c.promos;
        const dz_feed::Layout layout = narrowLayout(in);
        EXPECT_EQ(positionsOf(layout, ItemKind::Promotion), c.at);
        expectEveryPostOnce(layout, c.posts);
    }
}

// Banner and prompt always stand; ad slots and promotions only with a post
// after them.
TEST(DzFeedLayout, FewPosts)
{
    for (int posts : {0, 1, 2, 3, 8, 9}) {
        SCOPED_TRACE(posts);
        LayoutInput in;
        in.postCount = posts;
        in.squareAd = in.videoAd = in.showSquareAdFirst = true;
        in.promoCount = 2;
        const dz_feed::Layout layout = narrowLayout(in);
        expectEveryPostOnce(layout, posts);
        const int ads = int(positionsOf(layout, ItemKind::SquareAd).size() + positionsOf(layout, ItemKind::VideoAd).size());
        // Positions 2 and 3 hold two posts, so the ad at 4 needs a third. Positions 5 to 9 hold
        // five more, so the ad at 10 needs an eighth.
        EXPECT_EQ(ads, posts <= 2 ? 0 : posts <= 7 ? 1 : 2);
        // Nothing fixed right before the loading item.
        if (layout.items.size() > 3) {
            EXPECT_EQ(layout.items[layout.items.size() - 2].kind, posts ? ItemKind::Post : ItemKind::Prompt);
        }
    }
}

TEST(DzFeedLayout, PromotionCoursesInTurn)
{
    dz_feed::PromoPicker picker;
    // An empty promotion list gives -1 and does not bind the position: the next call for 14 still
    // gets the first course.
    EXPECT_EQ(picker.courseFor(14, 0), -1);
    EXPECT_EQ(picker.courseFor(14, 2), 0);
    EXPECT_EQ(picker.courseFor(29, 2), 1);
    // The third new position wraps around: 2 % 2 is course 0 again.
    EXPECT_EQ(picker.courseFor(44, 2), 0);
    // A rebuilt position keeps its course.
    EXPECT_EQ(picker.courseFor(29, 2), 1);
    EXPECT_EQ(picker.courseFor(14, 2), 0);
    // The fourth new position, so 3 % 2 gives course 1.
    EXPECT_EQ(picker.courseFor(59, 2), 1);
}

} // namespace
