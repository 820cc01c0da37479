/*
 * Checks the like, bookmark and follow buttons on a clock moved by hand, so their delays of 150,
 * 200 and 500 ms pass without real waiting. The clock is never handed to a button; it is created
 * first and the buttons' delays follow it. The like and bookmark buttons answer through a
 * callback, whereas the follow button writes to the store and the session and then emits
 * followFinished, which the tests wait for after moving the clock.
 */
#include "posts_support.h"
#include "wait_for.h"

#include "utils/session.h"
#include "widgets/follow_button.h"
#include "widgets/like_button.h"

#include <QPushButton>
#include <QSignalSpy>

using posts_test::PostsFixture;

TEST(PostButtons, TapsWithinTheDelayAreIgnoredAndEachAcceptedTapReportsOnce)
{
    const struct {
        const char* name;
        bool bookmark;
        // For the heart, the tap at 0 reports at 150, the tap at 100 falls within that delay and
        // is dropped, and the tap at 160 reports at 310. The bookmark does the same with 200 ms: 0
        // reports at 200, 150 is dropped and 210 reports at 410.
        QList<int> taps;               // times of the taps, in ms
        QList<QPair<int, bool>> reports;   // time and state of each report
        // Two taps are accepted in each case. The heart pulses once for each, giving 2, and the
        // bookmark twice, giving 4.
        int pulses;
    } cases[] = {
        {"heart: 100 ms is too soon, 160 ms is a new tap", false, {0, 100, 160}, {{150, true}, {310, false}}, 2},
        {"bookmark: 150 ms is too soon, 210 ms is a new tap", true, {0, 150, 210}, {{200, true}, {410, false}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delays::ManualScheduler clock;
        QList<QPair<int, bool>> reports;
        auto report = [&reports, &clock](bool on) { reports.append({int(clock.now()), on}); };
        // Declared after the clock and the report list, so it is destroyed before both.
        std::unique_ptr<PulseToggleButton> button;
        if (c.bookmark)
            button = std::make_unique<SaveButton>(false, report);
        else
            button = std::make_unique<LikeButton>(false, report);
        for (int t : c.taps) {
            // Tap times are absolute but advance takes a step: with the clock at 100, the tap at
            // 160 needs 60. The times must therefore be in rising order.
            clock.advance(t - int(clock.now()));
            button->tap();
        }
        clock.advance(1000);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(button->animation()->pulseCount(), c.pulses) << "the bookmark pulses again when it reports";
        // Two accepted taps bring the button back to the state it started in.
        EXPECT_FALSE(button->isOn());
    }
}

TEST(PostButtons, AFilledHeartLosesItsColourWhileBusyAndShowsTheReportedState)
{
    delays::ManualScheduler clock;
    LikeButton heart(true, [](bool) {});
    EXPECT_EQ(heart.iconColour(), QColor(Qt::red));
    heart.tap();
    // One millisecond before the report the colour has already gone but the heart is still filled;
    // the next millisecond brings the outline and ends the busy state.
    clock.advance(149);
    EXPECT_NE(heart.iconColour(), QColor(Qt::red));
    EXPECT_TRUE(heart.isFilled());
    clock.advance(1);
    EXPECT_FALSE(heart.isFilled()) << "outlined after the report";
    EXPECT_FALSE(heart.isBusy());

    // A state the store refused is shown again without a report.
    int reports = 0;
    SaveButton bookmark(false, [&reports](bool) { ++reports; });
    bookmark.setState(true);
    EXPECT_TRUE(bookmark.isSaved());
    EXPECT_EQ(reports, 0);
}

class FollowButtonTest : public PostsFixture {
protected:
    void SetUp() override
    {
        PostsFixture::SetUp();
        // The author needs a users document, because a follow updates an existing one and fails
        // without it, as the last test shows.
        posts_test::storeUser(QStringLiteral("author-1"));
        post.insert(QStringLiteral("uid"), QStringLiteral("author-1"));
    }
    QStringList followersOfAuthor() const
    {
        return posts_test::readDocument(QStringLiteral("users/author-1")).value(QStringLiteral("followers")).toStringList();
    }
    cloud::ValueMap post;
};

TEST_F(FollowButtonTest, LabelsFollowTheEdition)
{
    // The unlisted code XX gets the French label, so French is the fallback.
    const struct {
        const char* code;
        const char* label;
    } cases[] = {{"DZ", "متابعة"}, {"MA", "متابعة"}, {"FR", "suivi"}, {"XX", "suivi"}};
    for (const auto& c : cases) {
        FollowButton2 button(post, QString::fromLatin1(c.code));
        EXPECT_EQ(button.button()->text(), QString::fromUtf8(c.label)) << c.code;
    }
}

TEST_F(FollowButtonTest, HiddenAtOnceStoredHalfASecondLaterNeverAnUnfollow)
{
    const struct {
        const char* name;
        bool alreadyInSession;   // followed from another card since this one was made
    } cases[] = {{"first follow", false}, {"stale session list", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delays::ManualScheduler clock;
        // Both cases share one store. In the second the viewer is already among the author's
        // followers from the first, so a duplicate entry or an unfollow would show in the lists
        // checked below.
        session().setFollowing(c.alreadyInSession ? QStringList{QStringLiteral("author-1")} : QStringList{});
        FollowButton2 button(post, QStringLiteral("MA"));
        QSignalSpy finished(&button, &FollowButton2::followFinished);
        button.tap();
        EXPECT_EQ(button.opacity(), 0.0);
        EXPECT_TRUE(button.isHidden());
        clock.advance(499);
        // Gives a follow stored too early the chance to send its signal before the count is read.
        settle();
        EXPECT_EQ(finished.count(), 0) << "nothing stored before half a second";
        clock.advance(1);
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
        EXPECT_TRUE(finished.first().first().toBool());
        EXPECT_TRUE(session().following().contains(QStringLiteral("author-1")));
        EXPECT_EQ(followersOfAuthor(), QStringList{viewer}) << "following again keeps one entry";
        EXPECT_EQ(posts_test::readDocument(QStringLiteral("users/") + viewer).value(QStringLiteral("following")).toStringList(),
                  QStringList{QStringLiteral("author-1")});
        EXPECT_TRUE(button.isHidden());
    }
}

TEST_F(FollowButtonTest, AFailedFollowBringsTheButtonBack)
{
    delays::ManualScheduler clock;
    session().setFollowing({});
    post.insert(QStringLiteral("uid"), QStringLiteral("nobody"));   // no users document to update
    FollowButton2 button(post, QStringLiteral("FR"));
    QSignalSpy finished(&button, &FollowButton2::followFinished);
    button.tap();
    clock.advance(500);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    // Failure arrives through the same signal with false as its argument, so waiting for the
    // signal alone does not prove that the follow was stored.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_FALSE(button.isHidden());
    EXPECT_EQ(button.opacity(), 1.0);
    EXPECT_FALSE(session().following().contains(QStringLiteral("nobody"))) << "the session list goes back";
}
