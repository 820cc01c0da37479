// The duel screens driven as a user would: the subject choice, the French
// start with each kind of ad outcome, the leaderboard, and one duel between
// two players from the subject choice to both results.
#include "app_fixture.h"
#include "screenshot_fixture.h"

#include "cloud/app.h"
#include "screens/challenges/challenge_result_screen.h"
#include "screens/challenges/challenge_welcome_screen.h"
#include "screens/challenges/leaderboard_screen.h"
#include "screens/challenges/material_selection_screen.h"
#include "screens/challenges/question_screen.h"
#include "screens/challenges/waiting_screen.h"
#include "screens/challengesfr/challenge_welcome_screenfr.h"
#include "screens/challengesfr/leaderboard_screenfr.h"
#include "screens/challengesfr/material_selection_screenfr.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using cloud::Value;
using cloud::ValueMap;

namespace {

const QString kScreenMaths = QStringLiteral("رياضيات");
const QString kScreenPrior = QStringLiteral("المكتسبات القبلية");
const QString kScreenHistory = QStringLiteral("التاريخ");

class DuelScreensTest : public testing_support::AppFixture {
public:
    // Checks that the window shows `texts`, and writes its picture when
    // VELNOR_SHOTS_DIR names a folder.
    void saveShot(const char* name, const QStringList& texts)
    {
        // Pending layout and loading must finish first, or the check and the picture would catch a
        // half-built page.
        settle();
        testing_support::expectShows(window.get(), texts, name);
        testing_support::writeShot(window.get(), QString::fromLatin1(name));
    }

protected:
    void put(const QString& path, const ValueMap& data) { cloud::blockingWait(cloud::firestore()->doc(path).set(data)); }
    void patch(const QString& path, const ValueMap& data)
    {
        cloud::blockingWait(cloud::firestore()->doc(path).update(data));
    }
    ValueMap doc(const QString& path) { return cloud::blockingWait(cloud::firestore()->doc(path).get()).data(); }
    // Signs the student in, which leaves this student as the signed-in user, and then adds stream
    // and name to the user document. The session's uid is not set here; tests do that themselves.
    QString student(const QString& name, const QString& stream, const QString& country = QStringLiteral("DZ"))
    {
        const QString uid = signIn(name + QStringLiteral("@example.com"), QStringLiteral("secret1"), true, country);
        patch(QStringLiteral("users/") + uid, {{"studentspeciality", stream}, {"username", name}});
        return uid;
    }
    template <typename T>
    int countRoutes(toolkit::Navigator* n) const
    {
        int count = 0;
        // Counts through the whole stack and not just the top, so a duplicate page hidden under
        // another is found as well.
        for (QWidget* w : n->routes())
            count += qobject_cast<T*>(w) != nullptr;
        return count;
    }
    // A failed assertion leaves only this helper: the test records the failure and carries on.
    // Clicking a disabled button does nothing.
    static void click(QAbstractButton* b)
    {
        ASSERT_TRUE(b);
        b->click();
    }
};

TEST_F(DuelScreensTest, SubjectChoiceSavesOnceAndOpensOneWaitingScreen)
{
    const QString uid = student("amine", QStringLiteral("رياضيات"));
    session().setUid(uid);
    auto* page = new MaterialSelectionScreen;
    nav->push(page);
    // The OK button is missing until the student's stream has been read, so its presence marks the
    // page as ready.
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->okButton() != nullptr; }));
    EXPECT_EQ(page->streamCode(), QStringLiteral("M"));
    EXPECT_EQ(page->offeredSubjects().size(), 10);
    EXPECT_FALSE(page->selectAllBox()->isChecked());

    // Nothing ticked, or a subject without chapters: the message, nothing saved.
    click(page->okButton());
    // Physics is offered in this stream but has no chapters, so ticking it still leaves nothing to
    // save.
    click(page->subjectBox(QStringLiteral("فيزياء")));
    click(page->okButton());
    // Exactly two messages, one for each press.
    EXPECT_EQ(toolkit::snackBarHistory(),
              QStringList(2, QStringLiteral("يرجى اختيار مادة واحدة وفصل واحد على الأقل.")));
    // Saving writes "online", so its absence shows that neither press reached the store.
    EXPECT_FALSE(doc("users/" + uid).contains("online"));

    // Chapters react only while their subject is ticked; a subject's box ticks all its chapters.
    QCheckBox* dates = page->chapterBox(kScreenHistory, QStringLiteral("تواريخ الوحدة الاولى"));
    ASSERT_TRUE(dates);
    EXPECT_FALSE(dates->isEnabled());
    click(page->subjectBox(kScreenHistory));
    EXPECT_TRUE(dates->isChecked());
    EXPECT_TRUE(page->allChaptersBox(kScreenHistory)->isChecked());
    // Chapters stay out of sight until their section is opened, although their ticks already
    // follow the subject's box.
    click(page->findChild<QAbstractButton*>(QStringLiteral("expand:") + kScreenHistory)); // open the section
    EXPECT_TRUE(dates->isVisible());
    click(page->allChaptersBox(kScreenHistory));
    EXPECT_FALSE(dates->isChecked());
    click(page->subjectBox(kScreenMaths));
    // Physics is still ticked and history has lost all its chapters, yet neither may appear,
    // because only subjects with a chosen chapter count.
    EXPECT_EQ(page->selections(), (duel::Selections{{kScreenMaths, {kScreenPrior}}}));

    // A double press: one save, one waiting screen.
    page->onOk();
    page->onOk();
    settle();
    EXPECT_EQ(countRoutes<WaitingScreen>(nav), 1);
    const ValueMap user = doc("users/" + uid);
    EXPECT_EQ(user.value("online"), Value(true));
    EXPECT_EQ(duel::selectionsFrom(user.value("selections")), (duel::Selections{{kScreenMaths, {kScreenPrior}}}));
    EXPECT_TRUE(user.value("matchedWith").isNull());

    // Back from the waiting screen: the search ends, the marks are as they were.
    nav->pop();
    settle(6);
    EXPECT_EQ(doc("users/" + uid).value("online"), Value(false));
    EXPECT_TRUE(page->subjectBox(kScreenMaths)->isChecked());
    // Pressing OK once more has to work: whatever blocked the double press must be released when
    // the player comes back.
    page->onOk();
    settle();
    EXPECT_EQ(countRoutes<WaitingScreen>(nav), 1);
}

TEST_F(DuelScreensTest, SubjectChoiceOfferedByStreamAndFailureShown)
{
    // A stream that is none of the nine: nothing offered, select-all shows ticked, OK gives the message.
    session().setUid(student("other", QStringLiteral("شعبة اخرى")));
    auto* page = new MaterialSelectionScreen;
    nav->push(page);
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->okButton() != nullptr; }));
    EXPECT_TRUE(page->offeredSubjects().isEmpty());
    // With no subjects on offer nothing is left unticked, so the box counts as ticked.
    EXPECT_TRUE(page->selectAllBox()->isChecked());
    click(page->okButton());
    EXPECT_EQ(toolkit::snackBarHistory().size(), 1);

    // The French page offers the thirteen French subjects whatever the stream.
    auto* fr = new MaterialSelectionScreenfr;
    nav->push(fr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return fr->okButton() != nullptr; }));
    EXPECT_EQ(fr->offeredSubjects().size(), 13);
    EXPECT_EQ(fr->appBar()->title(), QStringLiteral("Choisir les matériaux et les chapitres"));

    // The stream cannot be read: a one-line message instead of a spinner for ever.
    session().clear();
    // With the session cleared and nobody signed in there is no user whose stream could be read,
    // which forces the failure.
    cloud::blockingWait(cloud::auth()->signOut());
    auto* failing = new MaterialSelectionScreen;
    nav->push(failing);
    settle();
    auto* line = failing->findChild<QLabel*>(QStringLiteral("subjectChoiceFailed"));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
}

// A rewarded-ad client whose ad reports the events a case lists.
class FakeAd : public duel::RewardedAd {
public:
    // The fake only stores the callbacks, and the test fires them in the order a case needs.
    void setFullScreenCallbacks(std::function<void()> d, std::function<void(QString)> f) override
    {
        dismissed = std::move(d);
        failed = std::move(f);
    }
    // The reward callback is empty until the ad has been shown, so a case must deliver the loaded
    // ad before it calls reward().
    void show(std::function<void()> onReward) override { reward = std::move(onReward); }
    // Counted and not just flagged, so that disposing of the ad twice is noticed.
    void dispose() override { ++disposals; }
    std::function<void()> dismissed, reward;
    std::function<void(QString)> failed;
    int disposals = 0;
};

class FakeAdClient : public duel::RewardedAdClient {
public:
    // Nothing is reported until a case says so, which holds the welcome screen in its loading
    // state long enough to be checked.
    void load(std::function<void(std::shared_ptr<duel::RewardedAd>)> l, std::function<void(QString)> f) override
    {
        loaded = std::move(l);
        failedToLoad = std::move(f);
    }
    std::function<void(std::shared_ptr<duel::RewardedAd>)> loaded;
    std::function<void(QString)> failedToLoad;
};

TEST_F(DuelScreensTest, FrenchStartOpensOneSubjectChoiceWhateverTheAdDoes)
{
    session().setUid(student("lea", QStringLiteral("x"), QStringLiteral("FR")));
    struct Case {
        const char* name;
        bool client;
        std::function<void(FakeAdClient&, FakeAd&)> events;
        int disposals;
    };
    // Whatever happens to the ad, the player must reach the subject choice exactly once, and a
    // loaded ad must be disposed of exactly once. The case that fails to load never has an ad, so
    // it expects no disposal.
    const QList<Case> cases = {
        {"reward, then dismissal", true,
         [](FakeAdClient& c, FakeAd& ad) {
             // The ad lives on the test's stack, so the shared pointer gets a deleter that does
             // nothing; the default one would try to free a local variable.
             c.loaded(std::shared_ptr<duel::RewardedAd>(&ad, [](duel::RewardedAd*) {}));
             ad.reward();
             ad.dismissed();
         },
         1},
        {"dismissed before the reward", true,
         [](FakeAdClient& c, FakeAd& ad) {
             c.loaded(std::shared_ptr<duel::RewardedAd>(&ad, [](duel::RewardedAd*) {}));
             ad.dismissed();
         },
         1},
        {"fails to show", true,
         [](FakeAdClient& c, FakeAd& ad) {
             c.loaded(std::shared_ptr<duel::RewardedAd>(&ad, [](duel::RewardedAd*) {}));
             ad.failed("no fill");
             ad.dismissed(); // a late event changes nothing
         },
         1},
        {"fails to load", true, [](FakeAdClient& c, FakeAd&) { c.failedToLoad("network"); }, 0},
        {"no mobile-ads client", false, [](FakeAdClient&, FakeAd&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAdClient client;
        FakeAd ad;
        // The client is set as a plain pointer to a local of this loop pass, so it is valid only
        // until the pass ends.
        duel::setRewardedAdClient(c.client ? &client : nullptr);
        auto* welcome = new ChallengeWelcomeScreenfr;
        // Clears the pages of the previous case; otherwise the count of subject choices would grow
        // with every pass.
        nav->pushAndRemoveUntil(welcome);
        click(welcome->startButton());
        // Without a client there is nothing to load, so the loading state is checked only when one
        // exists.
        if (c.client) {
            EXPECT_TRUE(welcome->isLoading());
            click(welcome->startButton()); // ignored while loading
        }
        c.events(client, ad);
        settle();
        EXPECT_FALSE(welcome->isLoading());
        EXPECT_EQ(countRoutes<MaterialSelectionScreenfr>(nav), 1);
        EXPECT_EQ(ad.disposals, c.disposals);
    }
    // Removes the pointer to the last pass's client, which no longer exists.
    duel::setRewardedAdClient(nullptr);
}

TEST_F(DuelScreensTest, LeaderboardRanksTheTopTenWithTotals)
{
    const QString viewer = student("viewer", QStringLiteral("رياضيات"));
    session().setUid(viewer);
    // Three ranked users, one without a total (never ranked), the viewer without a total.
    put("users/a", {{"username", "alpha"}, {"totalscore", 30}, {"country", "DZ"}});
    // The markup in this name must appear as typed; the text format of its label is checked
    // further down.
    put("users/b", {{"username", "<b>bold</b>"}, {"totalscore", 50}, {"country", "FR"}});
    put("users/c", {{"username", nullptr}, {"totalscore", 10}, {"country", "DZ"}});
    put("users/d", {{"username", "none"}, {"country", "DZ"}});
    auto* board = new LeaderboardScreen;
    nav->push(board);
    // The ranking and the viewer's own line may arrive separately, so both are waited for.
    ASSERT_TRUE(testing_support::waitUntil([&] { return board->isLoaded() && !board->ownText().isEmpty(); }));
    // Order is by total: 50, 30, 10. A missing name becomes "Unknown", and the two users without a
    // total are left out.
    EXPECT_EQ(board->rankedTexts(), (QStringList{"🥇|<b>bold</b>|50 نقطة", "🥈|alpha|30 نقطة", "🥉|Unknown|10 نقطة"}));
    EXPECT_EQ(board->ownText(), QStringLiteral("viewer|0 نقطة"));
    saveShot("08_leaderboard_medals", {"🥇", "🥈", "🥉"});
    nav->push(new ChallengeWelcomeScreen);
    saveShot("08_duel_welcome_icons", {"🏆"});
    nav->pop();
    auto* shown = board->findChild<QLabel*>();
    ASSERT_TRUE(shown);
    for (QLabel* l : board->findChildren<QLabel*>())
        if (l->text().contains("bold")) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }

    // Twelve users: the top ten, stars from the fourth; a total rising into the top ten shows at once.
    for (int i = 0; i < 9; ++i)
        put(QStringLiteral("users/m%1").arg(i), {{"username", QStringLiteral("m%1").arg(i)}, {"totalscore", 20 + i},
                                                 {"country", "DZ"}});
    // Now 100, 50 and 30 lead, followed by 28 down to 22, which makes ten. The totals 21, 20 and
    // 10 fall out.
    patch("users/d", {{"totalscore", 100}});
    // The open page must pick up the change by itself; nothing reloads it here.
    ASSERT_TRUE(testing_support::waitUntil([&] { return board->rankedTexts().value(0).contains("none"); }));
    const QStringList ranked = board->rankedTexts();
    ASSERT_EQ(ranked.size(), 10);
    for (int i = 3; i < 10; ++i)
        EXPECT_TRUE(ranked[i].startsWith(QStringLiteral("⭐|"))) << ranked[i].toStdString();
    EXPECT_FALSE(ranked.join(",").contains("Unknown")); // 10 points fell out

    // The French list keeps French users only.
    auto* fr = new LeaderboardScreenfr;
    nav->push(fr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return fr->isLoaded(); }));
    // Only one user has the country FR, and places are given after filtering, so second place
    // overall becomes first here.
    EXPECT_EQ(fr->rankedTexts(), (QStringList{"🥇|<b>bold</b>|50 point"}));
}

TEST_F(DuelScreensTest, TwoPlayersFromSubjectChoiceToBothResults)
{
    // Time moves only when the test advances it, so the search passes and the question countdown
    // run without real waiting.
    toolkit::FakeClock clock(QDateTime::currentDateTime());
    toolkit::ScopedClock scoped(&clock);
    // Two questions make the whole round. The right answer comes first in the choices, which is
    // why the test later presses button 0 for right and button 1 for wrong.
    for (int i = 0; i < 2; ++i)
        put(QStringLiteral("questions/q%1").arg(i),
            {{"material", kScreenMaths}, {"chapter", kScreenPrior}, {"question", QStringLiteral("question %1").arg(i)},
             {"choices", Value(QStringList{"right", "wrong"})}, {"correctAnswer", "right"}});
    const QString a = student("amine", QStringLiteral("رياضيات"));
    // The two streams differ on purpose; what pairs the players is the maths chapter they both
    // choose.
    const QString b = student("badr", QStringLiteral("علوم تجريبية"));

    // Player B has a second window of its own.
    QWidget windowB;
    auto* layoutB = new QVBoxLayout(&windowB);
    auto* navB = new toolkit::Navigator(&windowB);
    layoutB->addWidget(navB);
    windowB.resize(1280, 720);
    windowB.show();

    struct Player {
        QString uid;
        toolkit::Navigator* nav;
    };
    const Player players[] = {{a, nav}, {b, navB}};
    for (const Player& p : players) {
        // Both players share one session object, so the uid is switched before each one's screens
        // are made. After the loop it stays on the second player, while the first player's screens
        // are still running.
        session().setUid(p.uid);
        auto* welcome = new ChallengeWelcomeScreen;
        p.nav->push(welcome);
        click(welcome->startButton());
        // The advertisement dialog; with no video campaign the ad page goes on
        // to the subject choice by itself.
        QPushButton* watch = nullptr;
        // The dialog opens after the click has been handled, so the button is looked up again on
        // each try and kept once found.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return (watch = toolkit::dialogButton(welcome, QStringLiteral("شاهد الإعلان"))) != nullptr;
        }));
        click(watch);
        MaterialSelectionScreen* choice = nullptr;
        ASSERT_TRUE(testing_support::waitUntil([&] {
            // Looks through the whole stack, since the subject choice arrives by way of the ad
            // page.
            for (QWidget* route : p.nav->routes())
                if (auto* c = qobject_cast<MaterialSelectionScreen*>(route))
                    choice = c;
            return choice != nullptr;
        }));
        ASSERT_TRUE(choice);
        ASSERT_TRUE(testing_support::waitUntil([&] { return choice->okButton() != nullptr; }));
        click(choice->subjectBox(kScreenMaths));
        click(choice->okButton());
        // Each player must be waiting before the clock moves, or the pass that pairs them could
        // miss one.
        ASSERT_TRUE(testing_support::waitUntil([&] { return qobject_cast<WaitingScreen*>(p.nav->top()); }));
    }
    // The passes at 10 s pair the two.
    clock.advanceMs(10'000);
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return qobject_cast<QuestionScreen*>(nav->top()) && qobject_cast<QuestionScreen*>(navB->top());
    }));
    // The waiting screens must be gone from both stacks, not just covered by the questions.
    EXPECT_EQ(countRoutes<WaitingScreen>(nav) + countRoutes<WaitingScreen>(navB), 0);
    auto* qa = qobject_cast<QuestionScreen*>(nav->top());
    auto* qb = qobject_cast<QuestionScreen*>(navB->top());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !qa->choiceButtons().isEmpty() && !qb->choiceButtons().isEmpty(); }));
    // Both players must get the questions in the same order.
    EXPECT_EQ(qa->questionLabel()->text(), qb->questionLabel()->text());
    EXPECT_EQ(qa->appBar()->title(), QStringLiteral("1 السؤال"));
    EXPECT_EQ(qa->clockLabel()->text(), QStringLiteral("الوقت المتبقى للاجابة: 30 ثانية"));

    // A answers right both times, B wrong, then times out.
    for (int q = 0; q < 2; ++q) {
        // The next question appears some time after the clock moves, so the round's index is
        // checked before anything is pressed.
        ASSERT_TRUE(testing_support::waitUntil([&] { return qa->round()->currentIndex() == q; }));
        click(qa->choiceButtons().at(0));
        // The second player answers only the first question and lets the other run out.
        if (q == 0)
            click(qb->choiceButtons().at(1));
        settle();
        EXPECT_FALSE(qa->choiceButtons().at(0)->isEnabled());
        EXPECT_TRUE(qa->choiceButtons().at(0)->styleSheet().contains("#43a047"));
        // Four seconds are enough to get past the answered question. The second time, 35 seconds
        // outlast the 30 on the question's clock, so the missing answer times out. Going one
        // second at a time lets both windows handle each tick.
        for (int s = 0; s < (q == 0 ? 4 : 35); ++s) {
            clock.advanceMs(1000);
            settle();
        }
    }
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return qobject_cast<ChallengeResultScreen*>(nav->top()) && qobject_cast<ChallengeResultScreen*>(navB->top());
    }));
    auto* ra = qobject_cast<ChallengeResultScreen*>(nav->top());
    auto* rb = qobject_cast<ChallengeResultScreen*>(navB->top());
    ASSERT_TRUE(testing_support::waitUntil([&] {
        // An empty row text means that part of the result is not filled in yet, so both pages must
        // be free of them before they are compared.
        return ra->lineLabel() && rb->lineLabel() && ra->lineLabel()->text() == QStringLiteral("الفائز: انت") &&
               !ra->rowTexts().contains(QString()) && !rb->rowTexts().contains(QString());
    }));
    EXPECT_EQ(rb->lineLabel()->text(), QStringLiteral("الفائز: المنافس"));
    // The rows come in the same order for both players; only the line and the celebration depend
    // on the viewer.
    EXPECT_EQ(ra->rowTexts(), rb->rowTexts());
    EXPECT_TRUE(ra->isCelebrating());
    EXPECT_FALSE(rb->isCelebrating());
    saveShot("08_duel_result_crown", {"👑"});
    // Two right answers bring 4 points; one wrong answer and one timeout bring 0, which is still
    // written as a total.
    EXPECT_EQ(doc("users/" + a).value("totalscore"), Value(4));
    EXPECT_EQ(doc("users/" + b).value("totalscore"), Value(0));

    // Back leads to the welcome screen, not to the round.
    ra->goBack();
    settle();
    EXPECT_TRUE(qobject_cast<ChallengeWelcomeScreen*>(nav->top()));
    EXPECT_EQ(countRoutes<QuestionScreen>(nav), 0);
}

} // namespace
