// The narrow Algerian list's video ad: which campaign it takes, when its slot
// shows, the player it keeps, the impression it reports once and the clicks it
// charges. Players are fakes that the tests declare ready or failed.
#include "dz_list_scroll.h"
#include "posts_support.h"
#include "test_video.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "cloud/storage/storage.h"
#include "common/log.h"
#include "resources/ad_manager.h"
#include "screens/feed/dz_video_ad.h"
#include "screens/feed/infinite_scroll_list_view_dz.h"
#include "toolkit/dialogs.h"
#include "toolkit/lazy_list_view.h"
#include "utils/session.h"
#include "widgets/post_text.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QToolButton>

namespace {

// Records what the ad asks of its player and does nothing on its own: load() just keeps the
// address, and the player becomes ready or failed when a test calls succeed() or fail(). This lets
// a test look at the list while the ad is still loading.
class FakePlayer : public DzAdPlayer {
public:
    explicit FakePlayer(QObject* parent) : DzAdPlayer(parent) {}
    QUrl source;
    bool playing = false;
    bool muted = false;
    // Counts the views made by this one player; a rebuilt row adds a view without adding a player.
    int views = 0;
    QSize size;
    QPointer<QWidget> lastView;

    void load(const QUrl& s) override { source = s; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void setMuted(bool m) override { muted = m; }
    QWidget* createView() override
    {
        ++views;
        // The view has no parent yet; the caller puts it into its row, and the QPointer turns null
        // when it is deleted there.
        lastView = new QWidget;
        lastView->setObjectName(QStringLiteral("fakeVideoView"));
        return lastView;
    }
    QSize videoSize() const override { return size; }
    void succeed(QSize videoSize = {})
    {
        // The size is set before the signal, so a slot connected to ready() already reads the new
        // one. Without an argument it is an invalid QSize, as from a player that does not know its
        // video's size.
        size = videoSize;
        Q_EMIT ready();
    }
    void fail() { Q_EMIT failed(QStringLiteral("no decoder for this stream")); }
};

// Takes the links in place of a browser. QDesktopServices calls the handler's slot by its name, so
// the class needs Q_OBJECT and a slot open(QUrl), and the source includes its own moc output at
// the end.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    // The number of charged clicks at the moment the last link was opened; -1 until a link has
    // been opened with `clicksNow` set.
    int clicksWhenOpened = -1;
    std::function<int()> clicksNow;
public Q_SLOTS:
    void open(const QUrl& url)
    {
        opened.append(url);
        // Asks during the opening itself, so a charge made before the link was handed over would
        // show up as a number above zero.
        if (clicksNow)
            clicksWhenOpened = clicksNow();
    }
};

const QString kCampaign = QStringLiteral("vid1");

// The entry starts with no views, clicks or cost. Its prices give the amounts expected below: CPM
// 250 is 0.25 for one view, CPU 2 is added for a viewer's first view, and CPC takes 1.5 for each
// click.
cloud::ValueMap placement(const QString& name, const QString& url, const QString& link)
{
    cloud::ValueMap e;
    e.insert(QStringLiteral("Name of placement"), name);
    e.insert(QStringLiteral("ImageURL"), url);
    e.insert(QStringLiteral("Link"), link);
    e.insert(QStringLiteral("Description"), QStringLiteral("<i>Offre</i> du jour"));
    e.insert(QStringLiteral("Number of impressions"), qint64(0));
    e.insert(QStringLiteral("Number of clicks"), qint64(0));
    e.insert(QStringLiteral("current cost for this placement"), qint64(0));
    e.insert(QStringLiteral("CPM"), qint64(250));
    e.insert(QStringLiteral("CPU"), qint64(2));
    e.insert(QStringLiteral("CPC"), 1.5);
    return e;
}

// A campaign document's fields (active, verified, funded, every province).
cloud::ValueMap campaignDoc(const QString& advertiser, const cloud::ValueList& placements)
{
    // The budget of 100 is the starting point for the remaining amounts that the tests expect,
    // such as 98.5 after one click.
    cloud::ValueMap c;
    c.insert(QStringLiteral("active"), true);
    c.insert(QStringLiteral("verified"), true);
    c.insert(QStringLiteral("Budget"), qint64(100));
    c.insert(QStringLiteral("wilaya"), QStringLiteral("ALL"));
    c.insert(QStringLiteral("MaxSeenPerUser"), qint64(10));
    c.insert(QStringLiteral("Advertiser Name"), advertiser);
    c.insert(QStringLiteral("Placement"), cloud::Value(placements));
    return c;
}

class DzVideoAdTest : public posts_test::PostsFixture {
protected:
    void SetUp() override
    {
        PostsFixture::SetUp();
        // The factory is static and captures this fixture, so TearDown has to remove it. The
        // player belongs to the parent it is given, and `fake` points at the latest one.
        DzVideoAd::setPlayerFactory([this](QObject* parent) -> DzAdPlayer* {
            ++playersMade;
            fake = new FakePlayer(parent);
            return fake;
        });
        // Only the video ad is left on, so no other ad or course takes part in what the tests
        // count and charge.
        session().setSquareAdAvailable(false);
        session().setWebBannerAdAvailable(false);
        session().setSidebarAdAvailable(false);
        session().setVideoAdAvailable(true);
        session().setPriorityCourses({});
        session().setExcellenceCourses({});
        // The width must be set before a list opens; 500 gives the narrow list, which is the one
        // under test here.
        window->resize(500, 700);
        // There must be enough rows below the ad for scrollAway() to move its slot out of sight.
        storePosts(12);
        nav->push(new QWidget);   // under the lists, so that popping a list ends it
        // Both web schemes go to `links`, so no browser opens during the tests. The handlers hold
        // for the whole process, while `links` ends with the fixture, hence the matching calls in
        // TearDown.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &links, "open");
        links.clicksNow = [] { return clicks(); };
    }
    void TearDown() override
    {
        // The handlers and the factory refer to members of this fixture and are removed while it
        // still exists. The campaigns are cleared because offer() adds to whatever the session
        // holds.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        DzVideoAd::setPlayerFactory({});
        session().setCachedAds({});
        PostsFixture::TearDown();
    }

    static void storePosts(int n)
    {
        // A minute between posts gives the list a fixed order, with d00 as the newest.
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        for (int i = 0; i < n; ++i) {
            posts_test::PostSpec s;
            s.id = QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'));
            s.country = QStringLiteral("DZ");
            s.published = start.addSecs(-60 * i);
            cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("posts")).doc(s.id).set(posts_test::postMap(s)));
        }
    }
    // Stores the campaign and puts it in the session's campaigns as the manager holds it.
    static void offer(const cloud::ValueMap& doc, const QString& id = kCampaign)
    {
        cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("advertising/") + id).set(doc));
        cloud::ValueMap held = doc;
        // The stored document does not carry its own id. The held copy needs it, since the ad
        // takes from there the name of the document it will charge.
        held.insert(QStringLiteral("id"), id);
        // The campaign is appended, so campaigns are searched in the order they were offered. A
        // test that offers one per case must clear the list first, or the ad would take the
        // campaign of the first case again.
        session().setCachedAds(session().cachedAds() + QList<cloud::ValueMap>{held});
    }
    static void offerVideo(const QString& link = QStringLiteral("https://shop.example/offer"),
                           const QString& advertiser = QStringLiteral("<b>Maker</b>"))
    {
        // The square entry stands first, so an ad that simply took the first entry would load the
        // wrong address.
        offer(campaignDoc(advertiser, {placement(QStringLiteral("square"), QStringLiteral("https://cdn.example/sq.png"), {}),
                                       placement(QStringLiteral("video"), QStringLiteral("https://cdn.example/ad.mp4"), link)}));
    }
    InfiniteScrollListViewDZ* openList()
    {
        auto* list = new InfiniteScrollListViewDZ(QStringLiteral("DZ"), viewer, QStringLiteral("me"),
                                                  QStringLiteral("طالب بكالوريا"), QStringLiteral("رياضيات"),
                                                  QString());
        nav->push(list);
        // This waits for the posts and not for the ad: with the fake player, the ad goes on
        // loading until the test calls succeed() or fail().
        EXPECT_TRUE(WaitFor([list] { return !list->isLoading() && list->bodyShown(); }));
        settle();
        return list;
    }
    // Finds the slot by its kind and returns -1 when the layout has none. The slot is there even
    // when no ad can be shown.
    static int slotOf(const InfiniteScrollListViewDZ* list)
    {
        const auto& items = list->layout().items;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].kind == dz_feed::ItemKind::VideoAd)
                return i;
        return -1;
    }
    // Null for a row that is not built, and also for one that shows no video, as while the player
    // loads or after it failed.
    static QWidget* area(QWidget* row)
    {
        return row ? row->findChild<QWidget*>(QStringLiteral("video-ad-container-") + kCampaign) : nullptr;
    }
    // Zero puts the area just above the viewport, and its full height puts its top edge at the
    // viewport's top. For an area of 240 pixels, 120 shows exactly the lower half.
    static void showArea(InfiniteScrollListViewDZ* list, int slot, int visiblePixels)
    {
        ASSERT_NE(dz_testing::showBottomOf(list->list(), slot, QStringLiteral("video-ad-container-") + kCampaign,
                                           visiblePixels),
                  nullptr);
        // The detectors measure once per turn of the event loop, so the new position counts only
        // after this.
        settle();
    }
    // Scrolls to the end, where the ad's slot is out of sight.
    static void scrollAway(InfiniteScrollListViewDZ* list)
    {
        // The largest offset depends on the heights of the rows, so they are laid out before it is
        // asked for, and again at the new position.
        list->list()->layoutNow();
        list->list()->setScrollOffset(list->list()->maxScrollOffset());
        list->list()->layoutNow();
        settle();
    }
    // Reads the document anew at each call. The checks built on it therefore see what was really
    // charged in the store, not the copy held by the session.
    static cloud::ValueMap campaignNow() { return posts_test::readDocument(QStringLiteral("advertising/") + kCampaign); }
    static int clicks()
    {
        // Uses the ad manager's own lookup to find the entry named video, whatever its place in
        // the campaign.
        return int(AdManager::_getPlacement(campaignNow(), QStringLiteral("video"))
                       .value(QStringLiteral("Number of clicks"))
                       .toInt());
    }
    static double budget() { return campaignNow().value(QStringLiteral("Budget")).toDouble(); }
    // Views are kept per viewer, in a record beneath the campaign's document, apart from the
    // counters in the campaign itself.
    qint64 viewCount() const
    {
        return posts_test::readDocument(QStringLiteral("advertising/") + kCampaign + QStringLiteral("/UserViews/") + viewer)
            .value(QStringLiteral("viewCount"))
            .toInt();
    }

    // Belongs to the list that asked for it and is replaced when another list opens, so it must
    // not be used once its list is gone.
    FakePlayer* fake = nullptr;
    int playersMade = 0;
    LinkRecorder links;
};

} // namespace

TEST_F(DzVideoAdTest, NamesAreCutAfterTwentyCharactersNeverInsideOne)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");          // one character, two UTF-16 units
    const QString accented = QStringLiteral("e") + QChar(0x0301);          // e and a combining accent
    // The limit counts what a reader sees as characters, not UTF-16 units. Nineteen letters and
    // the emoji are 20 characters in 21 units and stay whole; one more letter makes 21, and the
    // cut falls after the emoji, not inside it. The Arabic name has exactly 20 characters and is
    // kept too.
    const struct {
        QString name, shown;
    } cases[] = {
        {QString(20, QLatin1Char('a')), QString(20, QLatin1Char('a'))},
        {QString(21, QLatin1Char('a')), QString(20, QLatin1Char('a')) + QStringLiteral("...")},
        {QString(19, QLatin1Char('a')) + emoji, QString(19, QLatin1Char('a')) + emoji},
        {QString(19, QLatin1Char('a')) + emoji + QStringLiteral("b"), QString(19, QLatin1Char('a')) + emoji + QStringLiteral("...")},
        {QString(19, QLatin1Char('a')) + accented + QStringLiteral("b"), QString(19, QLatin1Char('a')) + accented + QStringLiteral("...")},
        {QStringLiteral("مؤسسة النجاح للتعليم"), QStringLiteral("مؤسسة النجاح للتعليم")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(DzVideoAd::shortName(c.name), c.shown);
    }
}

// The campaign comes from session().cachedAds() as the list starts: the first one with a
// "video" entry; with none, the slot stays an empty item and no player is made.
TEST_F(DzVideoAdTest, SlotStaysEmptyWithoutAVideoCampaign)
{
    offer(campaignDoc(QStringLiteral("Square only"),
                      {placement(QStringLiteral("square"), QStringLiteral("https://cdn.example/sq.png"), {})}),
          QStringLiteral("sq1"));
    // Started before the list opens, because the number of video ads is logged as the list starts.
    velnor::LogCapture log;
    InfiniteScrollListViewDZ* list = openList();
    EXPECT_TRUE(log.contains(QStringLiteral("FOUND 0 VIDEO ADS.")));
    EXPECT_FALSE(list->videoAd()->isLoading());
    EXPECT_FALSE(list->videoAd()->isReady());
    EXPECT_EQ(playersMade, 0);
    const int slot = slotOf(list);
    ASSERT_EQ(slot, dz_feed::kFirstAdSlot);
    list->list()->layoutNow();
    QWidget* row = list->list()->rowWidget(slot);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), QStringLiteral("videoAdSlot"));
    // The slot keeps its row at height zero, so the indexes of the items after it are the same
    // with and without an ad.
    EXPECT_EQ(row->height(), 0);
}

TEST_F(DzVideoAdTest, ReadyPlayerShowsTheCardMutedAndLooping)
{
    // A campaign without a video stands first in the session, so the ad has to pass over it to
    // reach the right one.
    offer(campaignDoc(QStringLiteral("Square only"),
                      {placement(QStringLiteral("square"), QStringLiteral("https://cdn.example/sq.png"), {})}),
          QStringLiteral("sq1"));
    offerVideo();
    InfiniteScrollListViewDZ* list = openList();
    DzVideoAd* ad = list->videoAd();
    EXPECT_EQ(ad->videoAds().size(), 1);
    EXPECT_EQ(ad->adId(), kCampaign);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->source, QUrl(QStringLiteral("https://cdn.example/ad.mp4")));
    EXPECT_TRUE(fake->muted);
    const int slot = slotOf(list);
    list->list()->layoutNow();
    EXPECT_EQ(list->list()->rowWidget(slot)->height(), 0) << "nothing shows while the player loads";

    // A size of two to one, so the area must come out half as high as it is wide.
    fake->succeed(QSize(640, 320));
    // Checked before the event loop runs: playing starts within the ready signal.
    EXPECT_TRUE(fake->playing) << "a ready ad plays at once";
    EXPECT_TRUE(fake->muted);
    settle();
    list->list()->layoutNow();
    QWidget* row = list->list()->rowWidget(slot);
    ASSERT_NE(area(row), nullptr);
    EXPECT_EQ(area(row)->height(), area(row)->width() / 2) << "the video's aspect ratio";
    // Names and descriptions are plain text.
    auto* name = row->findChild<QLabel*>(QStringLiteral("advertiserName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<b>Maker</b>"));

    // A rebuilt row shows the same player in a new view.
    list->list()->rebuildRow(slot);
    list->list()->layoutNow();
    settle();
    // The player belongs to the ad and not to the row. Building the row again asks the same player
    // for a second view, and the factory is not called again.
    EXPECT_EQ(playersMade, 1);
    EXPECT_EQ(fake->views, 2);
    QWidget* rebuilt = list->list()->rowWidget(slot);
    ASSERT_NE(area(rebuilt), nullptr);
    // The new view must sit in the new row's area; a view left in the old row would be gone with
    // it.
    EXPECT_EQ(fake->lastView->parentWidget(), area(rebuilt));

    // The menu offers only the report entry, which closes it.
    rebuilt->findChild<QToolButton*>(QStringLiteral("videoAdMenuButton"))->click();
    settle();
    QPushButton* report = toolkit::dialogButton(list, QStringLiteral("الابلاغ"));
    ASSERT_NE(report, nullptr);
    report->click();
    settle();
    EXPECT_EQ(toolkit::dialogButton(list, QStringLiteral("الابلاغ")), nullptr);

    // The player goes with the list.
    QPointer<FakePlayer> player(fake);
    // Makes sure that the pop below removes this list and not the dialog or another screen above
    // it.
    ASSERT_EQ(nav->top(), list);
    nav->pop();
    settle();
    EXPECT_TRUE(player.isNull());
}

// The description shows above the video; a campaign without one (or with
// only blanks) leaves no empty band between the header and the video.
TEST_F(DzVideoAdTest, DescriptionShowsOnlyWhenThereIsOne)
{
    const struct {
        const char* description;
        bool shown;
    } cases[] = {{"Offre du jour", true}, {"", false}, {"  \n ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Without this the ad would pick the video campaign of the first case, which is still in
        // the session, and show its description.
        session().setCachedAds({});
        cloud::ValueMap entry = placement(QStringLiteral("video"), QStringLiteral("https://cdn.example/ad.mp4"),
                                          QStringLiteral("https://shop.example/offer"));
        entry.insert(QStringLiteral("Description"), QString::fromUtf8(c.description));
        offer(campaignDoc(QStringLiteral("Maker"), {cloud::Value(entry)}));
        InfiniteScrollListViewDZ* list = openList();
        ASSERT_NE(fake, nullptr);
        // `fake` is the player of the list just opened, as the factory sets it anew for each list.
        fake->succeed(QSize(640, 360));
        settle();
        const int slot = slotOf(list);
        list->list()->layoutNow();
        QWidget* row = list->list()->rowWidget(slot);
        ASSERT_NE(area(row), nullptr);
        const QList<post_text::PostTextView*> texts = row->findChildren<post_text::PostTextView*>();
        // The text view is missing altogether when there is nothing to show, and a description
        // made of spaces and a line break counts as nothing.
        EXPECT_EQ(texts.size(), c.shown ? 1 : 0);
        nav->pop();
        settle();
    }
}

// The real player on a small video file of the project: the card shows its
// frames at the video's aspect ratio, and the player's report of the video's
// size (which comes while the video output is busy) leaves the program free.
TEST_F(DzVideoAdTest, RealPlayerShowsTheProjectsVideoAtItsAspectRatio)
{
    // An empty factory brings back the real player in place of the fixture's fake, so `fake` stays
    // null in this test.
    DzVideoAd::setPlayerFactory({});
    const QString path = QStringLiteral("ads/clip.avi");
    cloud::blockingWait(cloud::storage()->ref(path).putData(dz_testing::aviVideo({320, 180}, 10, 10)));
    // The clip is played from the project's own storage folder as a local file, so the test needs
    // no network.
    const QString url = QUrl::fromLocalFile(project.path(QStringLiteral("storage/") + path)).toString();
    offer(campaignDoc(QStringLiteral("Maker"),
                      {placement(QStringLiteral("video"), url, QStringLiteral("https://shop.example/offer"))}));
    InfiniteScrollListViewDZ* list = openList();
    DzVideoAd* ad = list->videoAd();
    // Loading and decoding a real file takes longer than the fake's signals, hence the limit of 15
    // seconds here and for the first frame.
    ASSERT_TRUE(WaitFor([ad] { return !ad->isLoading(); }, 15000));
    ASSERT_TRUE(ad->isReady()) << "the player could not load " << url.toStdString();
    const int slot = slotOf(list);
    showArea(list, slot, 10000);
    QWidget* shown = area(list->list()->rowWidget(slot));
    ASSERT_NE(shown, nullptr);
    auto* view = shown->findChild<QVideoWidget*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->videoSink()->videoFrame().isValid(); }, 15000));
    EXPECT_EQ(view->videoSink()->videoSize(), QSize(320, 180));
    list->list()->layoutNow();
    // The division drops the fraction, so one pixel of difference is allowed: an area 500 wide
    // should be 281.25 high and may be 281 or 282.
    ASSERT_TRUE(WaitFor([shown] { return std::abs(shown->height() - shown->width() * 180 / 320) <= 1; }));
}

// Exactly half visible pauses and reports nothing; one pixel more plays and
// reports once, however often the ad comes and goes. The charge is a first
// view only for a viewer without views of the campaign.
TEST_F(DzVideoAdTest, ImpressionOnceJustOverHalfVisiblePricedByPastViews)
{
    const struct {
        const char* name;
        std::optional<qint64> pastViews;   // nullopt: no UserViews record
        bool firstView;
        double budgetAfter;                // 100 - (CPU 2 + CPM 250/1000), or - CPM/1000
    } cases[] = {
        {"no record", std::nullopt, true, 97.75},
        {"two views", qint64(2), false, 99.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session().setCachedAds({});
        // Stores the campaign again under the same id, which sets the budget back to 100 for this
        // case.
        offerVideo();
        const QString viewPath = QStringLiteral("advertising/") + kCampaign + QStringLiteral("/UserViews/") + viewer;
        // The case before left a view record for the same viewer, which would turn this case's
        // first view into a later one.
        cloud::blockingWait(cloud::firestore()->doc(viewPath).del());
        if (c.pastViews) {
            cloud::ValueMap record;
            record.insert(QStringLiteral("viewCount"), *c.pastViews);
            cloud::blockingWait(cloud::firestore()->doc(viewPath).set(record));
        }
        // Confirms the starting state before the list opens, since the impression itself changes
        // the record.
        ASSERT_EQ(cloud::blockingWait(DzVideoAd::isFirstView(session().adManager(), kCampaign)), c.firstView);

        InfiniteScrollListViewDZ* list = openList();
        DzVideoAd* ad = list->videoAd();
        QSignalSpy finished(ad, &DzVideoAd::impressionFinished);
        // The ad is moved out of sight before it becomes ready. Otherwise it could show by more
        // than half at once and report before the measured steps begin.
        scrollAway(list);
        // A video exactly 240 pixels high in the list's width.
        fake->succeed(QSize(list->list()->viewport()->width(), 240));
        settle();
        const int slot = slotOf(list);
        showArea(list, slot, 0);
        QWidget* a = area(list->list()->rowWidget(slot));
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->height(), 240);
        // No pause has come yet, because pausing follows from a change in visibility and not from
        // becoming ready.
        EXPECT_TRUE(fake->playing) << "a ready ad plays whether or not it shows";
        EXPECT_FALSE(ad->impressionTracked());

        // 120 of the 240 pixels: the ad needs more than half, so it pauses and nothing is
        // reported.
        showArea(list, slot, a->height() / 2);
        EXPECT_FALSE(fake->playing) << "paused at exactly half";
        EXPECT_FALSE(ad->impressionTracked());
        // 121 pixels are just over half, so the ad plays again and reports its impression.
        showArea(list, slot, a->height() / 2 + 1);
        EXPECT_TRUE(fake->playing);
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
        // The ad leaves and comes back in full. Playing follows the visibility each time, but the
        // impression was already reported.
        showArea(list, slot, 0);
        EXPECT_FALSE(fake->playing);
        showArea(list, slot, a->height());
        EXPECT_TRUE(fake->playing);
        settle();
        EXPECT_EQ(finished.count(), 1) << "one impression per list";
        // One view is added to the earlier ones, so the record ends at 1 without past views and at
        // 3 after two.
        EXPECT_EQ(viewCount(), c.pastViews.value_or(0) + 1);
        EXPECT_DOUBLE_EQ(budget(), c.budgetAfter);
        nav->pop();
        settle();
    }
}

TEST_F(DzVideoAdTest, MuteButtonFlipsSoundOnAndOff)
{
    offerVideo();
    InfiniteScrollListViewDZ* list = openList();
    // The video's size is not known here, and the card with its buttons is built all the same.
    fake->succeed();
    settle();
    list->list()->layoutNow();
    QWidget* row = list->list()->rowWidget(slotOf(list));
    auto* mute = row->findChild<QToolButton*>(QStringLiteral("videoAdMuteButton"));
    ASSERT_NE(mute, nullptr);
    // The ad starts muted, so the first click turns the sound on. The player, the ad and the
    // button must agree after each click.
    for (const bool expectMuted : {false, true, false}) {
        mute->click();
        EXPECT_EQ(fake->muted, expectMuted);
        EXPECT_EQ(list->videoAd()->isMuted(), expectMuted);
        EXPECT_EQ(mute->property("muted").toBool(), expectMuted);
    }
    // A rebuilt row keeps the sound as the user left it.
    list->list()->rebuildRow(slotOf(list));
    list->list()->layoutNow();
    // The button is looked up again because the old one belonged to the row that was replaced.
    mute = list->list()->rowWidget(slotOf(list))->findChild<QToolButton*>(QStringLiteral("videoAdMuteButton"));
    EXPECT_FALSE(mute->property("muted").toBool());
    EXPECT_FALSE(fake->muted);
}

// The details button and the video open the link; each opening charges one
// click, after the link was handed to the system.
TEST_F(DzVideoAdTest, OpeningTheLinkChargesOneClickEachTime)
{
    offerVideo();
    InfiniteScrollListViewDZ* list = openList();
    DzVideoAd* ad = list->videoAd();
    // The charge is written after the link has been handed over, so the test waits for this signal
    // before it reads the counters.
    QSignalSpy reported(ad, &DzVideoAd::clickReported);
    fake->succeed();
    settle();
    list->list()->layoutNow();
    QWidget* row = list->list()->rowWidget(slotOf(list));
    row->findChild<QPushButton*>(QStringLiteral("videoAdDetailsButton"))->click();
    ASSERT_TRUE(WaitFor([&] { return reported.count() == 1; }));
    ASSERT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("https://shop.example/offer"))});
    // The store still held no click when the link was opened, which shows the order of the two
    // steps.
    EXPECT_EQ(links.clicksWhenOpened, 0);
    EXPECT_EQ(clicks(), 1);
    // One click at a CPC of 1.5 leaves 98.5 of 100.
    EXPECT_DOUBLE_EQ(budget(), 98.5);

    QWidget* a = area(row);
    QTest::mouseClick(a, Qt::LeftButton, {}, a->rect().center());
    ASSERT_TRUE(WaitFor([&] { return reported.count() == 2; }));
    EXPECT_EQ(links.opened.size(), 2);
    EXPECT_EQ(clicks(), 2);
}

TEST_F(DzVideoAdTest, LinksThatAreNotWebAddressesAreNeitherOpenedNorCharged)
{
    // These cover no link at all, schemes other than http and https, a web scheme without a host,
    // and an address without a scheme.
    const QString refused[] = {
        QString(),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("https://"),
        QStringLiteral("ftp://shop.example/offer"),
        QStringLiteral("shop.example/offer"),
    };
    for (const QString& link : refused) {
        SCOPED_TRACE(link.toStdString());
        session().setCachedAds({});
        offerVideo(link);
        InfiniteScrollListViewDZ* list = openList();
        velnor::LogCapture log;
        // Calls the ad directly, so no player has to be ready and no card built; when the wait
        // returns, the link has been judged.
        cloud::blockingWait(list->videoAd()->openAdLink());
        settle();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("COULD NOT LAUNCH ") + link)) << log.joined().toStdString();
        EXPECT_TRUE(links.opened.isEmpty());
        EXPECT_EQ(clicks(), 0);
        // The budget starts at 100 again in each case, because offerVideo() writes the whole
        // campaign anew.
        EXPECT_DOUBLE_EQ(budget(), 100);
        nav->pop();
        settle();
    }
}

// A player that fails leaves the slot empty, and nothing is charged however
// the list scrolls.
TEST_F(DzVideoAdTest, FailedPlayerShowsNothingAndChargesNothing)
{
    offerVideo();
    InfiniteScrollListViewDZ* list = openList();
    velnor::LogCapture log;
    fake->fail();
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR INITIALIZING VIDEO PLAYER: no decoder for this stream")));
    DzVideoAd* ad = list->videoAd();
    // A failure ends the loading without making the ad ready, so it can be told from an ad that
    // still waits for its player.
    EXPECT_FALSE(ad->isLoading());
    EXPECT_FALSE(ad->isReady());
    toolkit::LazyListView* view = list->list();
    const int slot = slotOf(list);
    view->layoutNow();
    QWidget* row = view->rowWidget(slot);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), 0);
    EXPECT_EQ(area(row), nullptr);
    // Passes the whole list in steps of 100 pixels and lets the event loop run at each stop, so
    // that a detector would have the chance to measure there.
    for (int offset = 0; offset <= view->maxScrollOffset(); offset += 100) {
        view->setScrollOffset(offset);
        view->layoutNow();
        settle(1);
    }
    // The empty row has no height to become visible, so the ad is told directly that it shows in
    // full. Not being ready must be enough to keep it from reporting.
    ad->visibilityChanged(1.0);
    settle();
    EXPECT_FALSE(ad->impressionTracked());
    // An impression would have created this record and lowered the budget, so both are checked.
    EXPECT_FALSE(posts_test::documentExists(QStringLiteral("advertising/") + kCampaign + QStringLiteral("/UserViews/") + viewer));
    EXPECT_DOUBLE_EQ(budget(), 100);
}

#include "dz_video_ad_test.moc"
