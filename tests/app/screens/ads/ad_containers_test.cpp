// The three ad containers in a scroll area: what they choose, when their
// impression counts, what a tap opens and charges.
#include "ads_support.h"

#include "app_fixture.h"
#include "screenshot_fixture.h"
#include "cloud/app.h"
#include "cloud/core/error.h"
#include "cloud/core/wait.h"
#include "forwarding_store.h"
#include "http_test_server.h"
#include "resources/ad_manager.h"
#include "toolkit/dialogs.h"
#include "toolkit/page_view.h"
#include "utils/session.h"
#include "wait_for.h"
#include "widgets/ads/ad_container_banner_web.h"
#include "widgets/ads/ad_container_side_bar_web.h"
#include "widgets/ads/fitted_picture.h"
#include "widgets/ads/post_ad_container.h"

#include <QBuffer>
#include <QDir>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ads_testing;

namespace {

// Shows real ad containers on a page of the app, scrolls and taps them, and checks what they show,
// which links they open and what ends up in the store. Each campaign's JSON goes into the project,
// the shared manager loads its queue from there, and containers take their campaigns from that
// queue, so tests with campaigns keep the order load, loadQueue, create container, place. Pictures
// come from a local HTTP server, and opened https links are caught by this recorder instead of
// reaching a browser. Charges are written asynchronously, so tests wait for the stored numbers to
// change.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Makes a PNG of one colour in memory. Only its size in pixels matters to the tests, since it
// decides how large the ad is laid out and how much of it fits the view.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(QColor(0x43, 0xa0, 0x47));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class AdContainersTest : public testing_support::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        session().setWilaya(QStringLiteral("16- الجزائر"));
        manager = AdManager::create(cloud::firestore(), QStringLiteral("viewer"));
        // The banner is 100 pixels high for the visibility test, and the side picture is twice as
        // high as wide for the scaling test. No picture is set for /missing.png, which the load
        // failure tests ask for.
        server.set(QStringLiteral("/banner.png"), {200, png(600, 100)});
        server.set(QStringLiteral("/side.png"), {200, png(400, 800)});
        server.set(QStringLiteral("/photo.png"), {200, png(50, 50)});
        // Qt calls the handler by its name, so open has to stay a slot taking one QUrl.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    }
    void TearDown() override
    {
        // The handler table belongs to the whole process, while links dies with this fixture, so
        // the entry is removed first.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        AppFixture::TearDown();
    }

    QByteArray url(const char* path) const { return server.url(QString::fromLatin1(path)).toUtf8(); }
    // Builds a placement with a picture and a link by handing entry a piece of raw JSON that
    // starts with a comma. A CPM of 1000 prices one impression at 1, and a click costs 2.
    QByteArray pictureEntry(const char* placement, const char* path, const QByteArray& link = "https://example.com/ad")
    {
        return entry(placement, ", \"ImageURL\": \"" + url(path) + "\", \"Link\": \"" + link
                                    + "\", \"CPM\": 1000, \"CPC\": 2");
    }
    // Blocks until the manager has read the campaigns, so a container made afterwards finds the
    // queue filled. It has to run after project.load.
    void loadQueue() { cloud::blockingWait(manager->initialize()); }

    // A page holding a scroll area `viewport` pixels high, `space` pixels of
    // empty room above the container and below it.
    QScrollArea* place(QWidget* container, int viewport, int space = 1000, int columnWidth = 0)
    {
        // With the default space the container's top lies at y = 1000 of the scrolled column, and
        // it starts out of sight below the view. The scroll values in the tests are worked out
        // from that. Passing 0 puts it at the top, visible at once.
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea;
        area->setFixedHeight(viewport);
        if (columnWidth)
            area->setFixedWidth(columnWidth);
        // Lets the column take the width of the area, so that a columnWidth really narrows the
        // container.
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        // Hidden bars take no room from the view, yet the vertical bar still holds the scroll
        // position that scrollTo sets.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addSpacing(space);
        layout->addWidget(container);
        layout->addSpacing(space);
        // The scroll area takes ownership of the column, and with it of the container that the
        // layout has made its child.
        area->setWidget(column);
        pageLayout->addWidget(area);
        // Takes up the rest of the page, so the area stays at the top.
        pageLayout->addStretch(1);
        nav->push(page);
        settle();
        return area;
    }
    // Needs an earlier call of place, which sets area. The bar clamps y to its range, and settle
    // gives the container a chance to react before the caller checks it.
    void scrollTo(int y)
    {
        area->verticalScrollBar()->setValue(y);
        settle(4);
    }
    // Reads the record of the uid the manager was created with. A viewer without a record counts
    // as 0, which the tests that expect no view depend on.
    qint64 viewCount(const char* id) const
    {
        return cloud::blockingWait(
                   cloud::firestore()->doc(QStringLiteral("advertising/%1/UserViews/viewer").arg(id)).get())
            .data()
            .value(QStringLiteral("viewCount"))
            .toInt();
    }
    // Reads the entry afresh from the store on each call, so it can be polled inside WaitFor. The
    // index is the entry's position in the Placement list.
    cloud::ValueMap entryOf(const char* id, int index = 0) const
    {
        return cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("advertising/%1").arg(id)).get())
            .data()
            .value(QStringLiteral("Placement"))
            .asList()
            .at(index)
            .asMap();
    }

    std::shared_ptr<AdManager> manager;
    HttpTestServer server;
    OpenedLinks links;
    // Points at the area of the latest place call, and is null before the first one.
    QScrollArea* area = nullptr;
};

TEST_F(AdContainersTest, SquareCountsFromHalfVisibleAndOnlyOnce)
{
    project.load(documents({campaign("sq", "[" + entry("square", R"(, "Description": "نص الاعلان", "CPM": 1000)") + "]")}));
    loadQueue();
    auto* square = new PostAdContainer(QStringLiteral("square"), manager);
    // A fixed height makes the visible share exact: 2 pixels are 1 %.
    square->setFixedHeight(200);
    place(square, 400);
    // The card has no photos to fetch, so it must show without waiting.
    ASSERT_TRUE(square->isShowingAd());
    EXPECT_EQ(square->campaignId(), QStringLiteral("sq"));

    // The view's lower edge is at the scroll value + 400 and the card's top at 1000, so 698 shows
    // 98 pixels and 700 shows 100.
    scrollTo(1000 - 400 + 98); // 98 of 200 pixels: 49 %
    EXPECT_FALSE(square->impressionRecorded());
    scrollTo(1000 - 400 + 100); // 50 %
    EXPECT_TRUE(square->impressionRecorded());
    ASSERT_TRUE(WaitFor([&] { return viewCount("sq") == 1; }));

    // Takes the card out of view and brings it back whole, which must not add a second impression.
    scrollTo(0);
    scrollTo(1000);
    settle();
    EXPECT_EQ(viewCount("sq"), 1);
    EXPECT_EQ(entryOf("sq").value(QStringLiteral("Number of impressions")), cloud::Value(qint64(1)));
}

TEST_F(AdContainersTest, BannerCountsOnlyWhenWhollyVisible)
{
    project.load(documents({campaign("wb", "[" + pictureEntry("webbanner", "/banner.png") + "]")}));
    loadQueue();
    auto* banner = new AdContainerBannerWeb(QStringLiteral("webbanner"), manager);
    place(banner, 60);
    ASSERT_TRUE(WaitFor([&] { return banner->isShowingAd(); }));
    for (int y = 900; y <= 1100; y += 10)
        scrollTo(y); // the 100-pixel picture never fits the 60-pixel view
    EXPECT_FALSE(banner->impressionRecorded());
    EXPECT_EQ(viewCount("wb"), 0);

    // The view now spans 950 to 1250 and the banner starts at 1000, so the whole picture fits.
    area->setFixedHeight(300);
    scrollTo(950);
    EXPECT_TRUE(banner->impressionRecorded());
    ASSERT_TRUE(WaitFor([&] { return viewCount("wb") == 1; }));
}

TEST_F(AdContainersTest, APictureThatDoesNotLoadTakesNoRoomAndRecordsNothing)
{
    project.load(documents({campaign("wb", "[" + pictureEntry("webbanner", "/missing.png") + "]"),
                            campaign("sb", "[" + pictureEntry("sidebar", "/missing.png") + "]"),
                            campaign("sq", "[" + entry("square", ", \"multipleImages\": [\"" + url("/missing.png") + "\"]") + "]")}));
    loadQueue();
    const QList<AdContainer*> containers = {new AdContainerBannerWeb(QStringLiteral("webbanner"), manager),
                                            new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager),
                                            new PostAdContainer(QStringLiteral("square"), manager)};
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    for (AdContainer* c : containers)
        layout->addWidget(c);
    place(holder, 700, 0);
    // One request per container must have arrived, and the settle after it lets the failed replies
    // be handled, before the absence of an ad means anything.
    WaitFor([&] { return server.requests(QStringLiteral("/missing.png")) >= 3; });
    settle(6);
    for (AdContainer* c : containers) {
        SCOPED_TRACE(c->placement().toStdString());
        // A campaign was taken from the queue and only its picture failed, unlike the empty queue
        // case, where there is no campaign at all.
        EXPECT_FALSE(c->campaignId().isEmpty());
        EXPECT_FALSE(c->isShowingAd());
        EXPECT_EQ(c->height(), 0);
        // The click goes straight to the widget even at height 0, so this checks that the
        // container itself ignores taps while it shows no ad.
        QTest::mouseClick(c, Qt::LeftButton);
        EXPECT_FALSE(c->impressionRecorded());
    }
    EXPECT_TRUE(links.opened.isEmpty());
    for (const char* id : {"wb", "sb", "sq"})
        EXPECT_EQ(viewCount(id), 0) << id;
}

TEST_F(AdContainersTest, SideBarsRotateThroughCampaignsWithASideBarEntry)
{
    project.load(documents({campaign("s1", "[" + pictureEntry("sidebar", "/side.png") + "]", R"("Budget": 1, )"),
                            campaign("s2", "[" + pictureEntry("square", "/side.png") + "]", R"("Budget": 2, )"),
                            campaign("s3", "[" + pictureEntry("sidebar", "/side.png") + "]", R"("Budget": 3, )")}));
    loadQueue();
    auto* first = new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager);
    auto* second = new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(first);
    layout->addWidget(second);
    // A column narrower than the picture: it is scaled down, so it can be wholly seen.
    place(holder, 700, 0, 200);
    EXPECT_EQ(first->campaignId(), QStringLiteral("s1"));
    // s2 has only a square entry, so the second side bar passes over it and takes s3.
    EXPECT_EQ(second->campaignId(), QStringLiteral("s3"));
    ASSERT_TRUE(WaitFor([&] { return first->isShowingAd() && second->isShowingAd(); }));
    // At 184 pixels wide the 400 by 800 picture becomes 368 high, which fits the 700-pixel view;
    // at full size its 800 pixels never would, and no impression would count.
    EXPECT_LE(first->picture()->width(), 200 - 16);
    EXPECT_EQ(first->picture()->height(), first->picture()->width() * 2);
    ASSERT_TRUE(WaitFor([&] { return first->impressionRecorded(); }));

    // The queue keeps the campaign without a side-bar entry; a third side bar
    // finds nothing to show and the queue is not reloaded while it holds one.
    QStringList queued;
    for (const cloud::ValueMap& c : manager->queue())
        queued.append(c.value(QStringLiteral("id")).toString());
    EXPECT_EQ(queued, QStringList{QStringLiteral("s2")});
}

TEST_F(AdContainersTest, TheSideBarThatEmptiesTheQueueHasItRefilled)
{
    project.load(documents({campaign("s1", "[" + pictureEntry("sidebar", "/side.png") + "]")}));
    loadQueue();
    auto* side = new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager);
    place(side, 700, 0, 300);
    EXPECT_EQ(side->campaignId(), QStringLiteral("s1"));
    // Taking s1 left the queue empty, and since the campaign still qualifies, the reload brings it
    // back.
    ASSERT_TRUE(WaitFor([&] { return manager->queue().size() == 1; }));
}

// Fails the first read of a viewer's view record, and nothing else.
class FirstViewReadFails : public testing_support::ForwardingFirestore {
public:
    using ForwardingFirestore::ForwardingFirestore;
    // How many coming reads of view records still fail. Tests set it to choose the moment of the
    // failure.
    int failures = 1;
    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        // The copy lives in the coroutine's frame, so the read does not go through this object
        // again after it is suspended.
        auto inner = m_inner;
        if (path.contains(QStringLiteral("/UserViews/")) && failures > 0) {
            --failures;
            // Thrown inside a coroutine, the error reaches the caller when it awaits the task, as
            // a failed read from the store would.
            throw cloud::storeError(QStringLiteral("unavailable"), QStringLiteral("The service is currently unavailable."));
        }
        co_return co_await inner->getDocument(std::move(path), std::move(transactionId));
    }
};

TEST_F(AdContainersTest, TheQueueIsRefilledWhenTheFirstViewReadFails)
{
    project.load(documents({campaign("s1", "[" + pictureEntry("sidebar", "/side.png") + "]")}));
    auto store = std::make_shared<FirstViewReadFails>(cloud::firestore());
    manager = AdManager::create(store, QStringLiteral("viewer"));
    // Keeps the failure from being used up while the queue loads; it is armed again just before
    // the side bar is made.
    store->failures = 0;
    loadQueue();
    store->failures = 1;
    auto* side = new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager);
    place(side, 700, 0, 300);
    EXPECT_EQ(side->campaignId(), QStringLiteral("s1"));
    ASSERT_TRUE(WaitFor([&] { return manager->queue().size() == 1; }));
    // Shows that the failing read really took place, so the refill above happened in spite of it.
    EXPECT_EQ(store->failures, 0);
    EXPECT_FALSE(side->hasFirstViewRecorded());
}

TEST_F(AdContainersTest, NamesAreCutAfterTwentyCharacters)
{
    // Twenty characters stay whole, and the twenty-first brings the cut and the dots. The Arabic
    // name has 21 characters but more bytes in UTF-8, so it shows that characters are counted.
    const struct {
        QString name, shown;
    } cases[] = {
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst..."},
        {"مكتبة النجاح للكتب 12", "مكتبة النجاح للكتب 1..."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostAdContainer::shownName(c.name), c.shown) << c.name.toStdString();

    project.load(QByteArray(R"({"documents": {"advertising/sq": {"active": true, "verified": true, "Budget": 5,
        "wilaya": "ALL", "Advertiser Name": "abcdefghijklmnopqrstu", "Placement": [)")
                 + entry("square") + "]}}}");
    loadQueue();
    auto* square = new PostAdContainer(QStringLiteral("square"), manager);
    place(square, 700, 0);
    // The same rule must reach the label of a real card, not just the static function.
    EXPECT_EQ(square->nameLabel()->text(), QStringLiteral("abcdefghijklmnopqrst..."));
}

TEST_F(AdContainersTest, PhotosAreCountedInWesternDigits)
{
    QByteArray photos = "[";
    // Puts a comma before every address but the first, which keeps the list valid JSON.
    for (int i = 0; i < 5; ++i)
        photos += (i ? ", \"" : "\"") + url("/photo.png") + "\"";
    project.load(documents({campaign("sq", "[" + entry("square", ", \"multipleImages\": " + photos + "]") + "]")}));
    loadQueue();
    auto* square = new PostAdContainer(QStringLiteral("square"), manager);
    place(square, 700, 0);
    ASSERT_TRUE(WaitFor([&] { return square->isShowingAd(); }));
    EXPECT_EQ(square->photoLabel()->text(), QStringLiteral("Photo 1 / 5"));
    // The index starts at 0 and the label at 1, so index 1 reads as photo 2. The label is checked
    // without waiting, so it has to follow the page change directly.
    square->photos()->setCurrentIndex(1, false);
    EXPECT_EQ(square->photoLabel()->text(), QStringLiteral("Photo 2 / 5"));
}

TEST_F(AdContainersTest, SquareCardTapsNameAndMenu)
{
    project.load(documents({campaign(
        "sq", "[" + entry("square", R"(, "Description": "نص", "Link": "https://example.com/sq", "CPC": 2)") + "]")}));
    loadQueue();
    auto* square = new PostAdContainer(QStringLiteral("square"), manager);
    place(square, 700, 0);
    ASSERT_TRUE(square->isShowingAd());
    // Reads the stored number of clicks, so a check against it covers what was charged and not
    // just what the card did.
    const auto clicks = [&] { return entryOf("sq").value(QStringLiteral("Number of clicks")).toInt(); };

    // Neither the name nor the menu, including its report entry, may open the link or charge a
    // click.
    QTest::mouseClick(square->nameLabel(), Qt::LeftButton);
    square->menuButton()->click();
    settle();
    QPushButton* report = toolkit::dialogButton(square, QStringLiteral("ابلاغ"));
    ASSERT_NE(report, nullptr);
    report->click();
    settle();
    EXPECT_EQ(toolkit::dialogButton(square, QStringLiteral("ابلاغ")), nullptr) << "the report entry closes the menu";
    EXPECT_TRUE(links.opened.isEmpty());
    EXPECT_EQ(clicks(), 0);

    square->detailsButton()->click();
    // Taps near the lower left corner of the content, away from the details button, to show that
    // the card's own surface opens the link too.
    QTest::mouseClick(square->content(), Qt::LeftButton, {}, QPoint(5, square->content()->height() - 5));
    EXPECT_EQ(links.opened, QList<QUrl>({QUrl("https://example.com/sq"), QUrl("https://example.com/sq")}));
    // The links are recorded during the taps, but the two charges reach the store later and have
    // to be waited for.
    EXPECT_TRUE(WaitFor([&] { return clicks() == 2; }));
}

TEST_F(AdContainersTest, OnlyWebLinksOpenAndOnlyOpenedLinksAreCharged)
{
    // Only the first link has both a web scheme and a host. The fourth is https with an empty
    // host, which must be refused like the foreign schemes and the empty link.
    const struct {
        const char* link;
        bool opens;
    } cases[] = {{"https://example.com/offer", true}, {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
                 {"https:///nohost", false},         {"", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Each round uses a new id, l1 to l5, so its click count starts from 0.
        const QByteArray id = "l" + QByteArray::number(++n);
        project.load(documents({campaign(id, "[" + pictureEntry("webbanner", "/banner.png", c.link) + "]")}));
        cloud::blockingWait(manager->initialize());
        links.opened.clear();
        auto* banner = new AdContainerBannerWeb(QStringLiteral("webbanner"), manager);
        place(banner, 700, 0);
        ASSERT_TRUE(WaitFor([&] { return banner->isShowingAd(); }));
        // Makes sure the banner took this round's campaign; otherwise the click count below would
        // be read from the wrong one.
        ASSERT_EQ(banner->campaignId(), QString::fromLatin1(id));
        QTest::mouseClick(banner->picture(), Qt::LeftButton);
        settle();
        EXPECT_EQ(links.opened.size(), c.opens ? 1 : 0);
        // Ends early once a charge arrives. For a refused link it runs the full 300 ms, giving an
        // unwanted charge time to show up before the exact check.
        WaitFor([&] { return entryOf(id).value(QStringLiteral("Number of clicks")).toInt() > 0; }, 300);
        EXPECT_EQ(entryOf(id).value(QStringLiteral("Number of clicks")), cloud::Value(qint64(c.opens ? 1 : 0)));
        nav->pop();
        settle();
        // Switches the campaign off, so that the next round's initialize does not offer it again.
        cloud::blockingWait(cloud::firestore()->doc(QString::fromLatin1("advertising/" + id)).update({{"active", false}}));
    }
}

TEST_F(AdContainersTest, AfterItsCapACampaignIsNoLongerShown)
{
    project.load(documents({campaign("wb", "[" + pictureEntry("webbanner", "/banner.png") + "]", R"("MaxSeenPerUser": 1, )")}));
    loadQueue();
    auto* banner = new AdContainerBannerWeb(QStringLiteral("webbanner"), manager);
    place(banner, 700, 0);
    ASSERT_TRUE(WaitFor([&] { return banner->impressionRecorded(); }));
    // The flag on the banner is not enough: the cap is compared with the viewer's count, so the
    // stored view has to be there before the second banner is made.
    ASSERT_TRUE(WaitFor([&] { return viewCount("wb") == 1; }));
    auto* again = new AdContainerBannerWeb(QStringLiteral("webbanner"), manager);
    place(again, 700, 0);
    // The viewer's one allowed view is used up, so the second banner gets no campaign.
    EXPECT_TRUE(again->campaignId().isEmpty());
    EXPECT_FALSE(again->isShowingAd());
}

TEST_F(AdContainersTest, AnEmptyQueueShowsNothing)
{
    // No project is loaded and the queue is never filled here, so each container has to cope with
    // finding nothing.
    const QList<AdContainer*> containers = {new AdContainerBannerWeb(QStringLiteral("webbanner"), manager),
                                            new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager),
                                            new PostAdContainer(QStringLiteral("square"), manager)};
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    for (AdContainer* c : containers)
        layout->addWidget(c);
    place(holder, 700, 0);
    for (AdContainer* c : containers) {
        EXPECT_FALSE(c->campaign().has_value());
        // An ad slot without a campaign must leave no gap in the page.
        EXPECT_EQ(c->height(), 0);
    }
}

// A banner and a square ad as a user sees them; the picture of the window is
// written when VELNOR_SHOTS_DIR names a folder.
TEST_F(AdContainersTest, Picture)
{
    QByteArray photos = "[\"" + url("/photo.png") + "\", \"" + url("/photo.png") + "\"]";
    project.load(documents({campaign("sq",
                                     "[" + entry("square", ", \"Description\": \"مكتبة النجاح: كتب و ملخصات\\nhttps://example.com 1234567890123\", \"multipleImages\": " + photos) + "]"),
                            campaign("wb", "[" + pictureEntry("webbanner", "/banner.png") + "]")}));
    loadQueue();
    // The size is set before the page is built, so the containers are laid out at the width the
    // picture shows.
    window->resize(700, 1200);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    auto* banner = new AdContainerBannerWeb(QStringLiteral("webbanner"), manager);
    layout->addWidget(banner);
    auto* square = new PostAdContainer(QStringLiteral("square"), manager);
    layout->addWidget(square);
    // Absorbs the spare height, so both ads keep their own size at the top.
    layout->addStretch(1);
    place(holder, 1150, 0);
    // Both ads must have their pictures before the sizes are checked and the shot is written.
    ASSERT_TRUE(WaitFor([&] { return square->isShowingAd() && banner->isShowingAd(); }));
    settle(6);
    EXPECT_EQ(banner->campaignId(), QStringLiteral("wb"));
    EXPECT_EQ(square->campaignId(), QStringLiteral("sq"));
    EXPECT_GT(banner->height(), 0);
    EXPECT_GT(square->height(), 0);
    testing_support::expectShows(square, {QStringLiteral("مكتبة النجاح: كتب و ملخصات")}, "square ad");
    testing_support::writeShot(window.get(), QStringLiteral("ad_containers"));
}

} // namespace

#include "ad_containers_test.moc"
