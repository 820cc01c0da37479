// The video ad: its selection, playback with the countdown, the details link
// and every way it leaves for the duel's subject choice.
#include "ads_support.h"
#include "tiny_video.h"

#include "app_fixture.h"
#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "common/log.h"
#include "http_test_server.h"
#include "resources/ad_manager.h"
#include "screens/ads/video_ad_screen.h"
#include "screens/challenges/material_selection_screen.h"
#include "utils/session.h"
#include "wait_for.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ads_testing;

namespace {

// Takes the place of the browser. QDesktopServices calls the slot by its name, so open must remain
// a slot that takes a QUrl, and the class needs its moc output included at the end of the file.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class VideoAdScreenTest : public testing_support::AppFixture {
protected:
    // The welcome page goes under everything else, so that a test can tell from the route stack
    // whether the ad screen was replaced or merely covered.
    void SetUp() override
    {
        AppFixture::SetUp();
        session().setWilaya(QStringLiteral("16- الجزائر"));
        manager = AdManager::create(cloud::firestore(), QStringLiteral("viewer"));
        auto* welcome = new QWidget;
        welcome->setObjectName(QStringLiteral("welcome"));
        nav->push(welcome);
        server.set(QStringLiteral("/ad.avi"), {200, tinyVideo()});
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    }
    // Qt keeps a pointer to the handler object, so the handler has to be removed before the links
    // member is destroyed with the fixture.
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        AppFixture::TearDown();
    }

    // A screen whose countdown only moves when the test ticks it.
    VideoAdScreen* open(std::chrono::milliseconds startTimeout = std::chrono::seconds(15))
    {
        // An hour never passes within a test, so only tick() moves the countdown. The second value
        // limits how long the video may take to start.
        auto* screen = new VideoAdScreen(manager, {std::chrono::hours(1), startTimeout});
        nav->push(screen);
        return screen;
    }
    // Waits only for the subject choice to come on top, then checks the stack once. A depth of 2
    // means welcome page plus subject choice, so an ad screen left in between fails the check.
    bool leftToSubjectChoice()
    {
        return WaitFor([&] { return topAs<MaterialSelectionScreen>() != nullptr; }, 10000) && nav->depth() == 2
               && nav->routes().first()->objectName() == QLatin1String("welcome");
    }
    // The mere existence of the view document counts, whatever number it holds. The "viewer" in
    // the path is the id given to the manager in SetUp.
    bool anyViewRecorded(const QStringList& ids) const
    {
        for (const QString& id : ids)
            if (cloud::blockingWait(cloud::firestore()->doc("advertising/" + id + "/UserViews/viewer").get()).exists())
                return true;
        return false;
    }
    // The extra fields are pasted into the campaign's JSON as they are, so each caller ends its
    // text with a comma and a space.
    QByteArray videoCampaign(const char* id, const QString& address, const QByteArray& fields = {},
                             const QByteArray& link = "https://example.com/offer")
    {
        return campaign(id,
                        "[" + entry("video", ", \"ImageURL\": \"" + address.toUtf8() + "\", \"Link\": \"" + link
                                                 + "\", \"CPM\": 250, \"CPU\": 2, \"CPC\": 1.5")
                            + "]",
                        fields);
    }

    std::shared_ptr<AdManager> manager;
    HttpTestServer server;
    LinkRecorder links;
};

// Each campaign fails for a different reason: another wilaya than the 16 set in SetUp, one view
// already used, switched off, or no video placement.
TEST_F(VideoAdScreenTest, WithoutACampaignItGoesStraightToTheSubjectChoice)
{
    // None of these may be played to this viewer.
    project.load(documents({
        videoCampaign("other", server.url("/ad.avi"), R"("wilaya": "5- باتنة", )"),
        videoCampaign("seen", server.url("/ad.avi")), views("seen", "viewer", 1),
        videoCampaign("off", server.url("/ad.avi"), R"("active": false, )"),
        campaign("square", "[" + entry("square") + "]"),
    }));
    open();
    EXPECT_TRUE(leftToSubjectChoice());
    // A rejected campaign must not even have its video fetched.
    EXPECT_EQ(server.requests(QStringLiteral("/ad.avi")), 0);
    // "seen" is missing from this list because its view document is loaded with the test data; its
    // count is checked separately and must still be 1.
    EXPECT_FALSE(anyViewRecorded({"other", "off", "square"}));
    EXPECT_EQ(cloud::blockingWait(cloud::firestore()->doc("advertising/seen/UserViews/viewer").get())
                  .data()
                  .value("viewCount"),
              cloud::Value(qint64(1)));
}

// Both campaigns allow five views for each user, and this viewer has seen "more" twice and "less"
// once, so "less" must be chosen although it is listed second.
TEST_F(VideoAdScreenTest, TheLessSeenCampaignPlaysCountsDownAndLeavesOnce)
{
    project.load(documents({
        videoCampaign("more", server.url("/more.avi"), R"("MaxSeenPerUser": 5, "Budget": 1, )"),
        views("more", "viewer", 2),
        videoCampaign("less", server.url("/ad.avi"), R"("MaxSeenPerUser": 5, "Budget": 2, )"),
        views("less", "viewer", 1),
    }));
    VideoAdScreen* screen = open();
    // Closing may delete the screen and its buttons with it, so the guard tells whether the close
    // button can still be used for the second click.
    QPointer<VideoAdScreen> guard(screen);
    ASSERT_TRUE(WaitFor([&] { return !screen->isLoading(); }, 15000)) << "the video never started";
    EXPECT_EQ(screen->campaignId(), QStringLiteral("less"));
    EXPECT_EQ(server.requests(QStringLiteral("/more.avi")), 0);
    // Playing raises the stored count from 1 to 2. The write finishes some time after playback
    // starts, hence the polling.
    ASSERT_TRUE(WaitFor([&] {
        return cloud::blockingWait(cloud::firestore()->doc("advertising/less/UserViews/viewer").get())
                   .data()
                   .value("viewCount")
               == cloud::Value(qint64(2));
    }));

    // 20 … 1, the close control refusing taps, then the close icon.
    QPushButton* close = screen->closeControl();
    // Each round checks the number, taps, checks that the screen stayed, and only then ticks. The
    // twentieth tick, made while 1 is shown, ends the countdown.
    for (int shown = 20; shown >= 1; --shown) {
        EXPECT_EQ(close->text(), QString::number(shown));
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_EQ(nav->top(), screen);
        screen->tick();
    }
    EXPECT_TRUE(screen->skipAllowed());
    EXPECT_NE(close->text(), QStringLiteral("0"));

    // The details: a web link opens and is charged.
    QTest::mouseClick(screen->detailsButton(), Qt::LeftButton);
    // Comparing the whole list also rules out a link that was opened twice.
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl("https://example.com/offer")});
    ASSERT_TRUE(WaitFor([&] {
        const cloud::ValueMap c = cloud::blockingWait(cloud::firestore()->doc("advertising/less").get()).data();
        return c.value("Placement").asList().at(0).asMap().value("Number of clicks") == cloud::Value(qint64(1));
    }));

    QTest::mouseClick(close, Qt::LeftButton);
    if (guard)
        QTest::mouseClick(close, Qt::LeftButton); // a double click pops nothing more
    EXPECT_TRUE(leftToSubjectChoice());
}

TEST_F(VideoAdScreenTest, OnlyWebLinksOpenAndOnlyOpenedLinksAreCharged)
{
    const struct {
        const char* link;
        bool opens;
    } cases[] = {{"https://example.com/a", true},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"https:///nohost", false},
                 {"", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Every case gets its own campaign, l1 to l5, so view and click counts start afresh.
        const QByteArray id = "l" + QByteArray::number(++n);
        project.load(documents({videoCampaign(id, server.url("/ad.avi"), {}, c.link)}));
        links.opened.clear();
        VideoAdScreen* screen = open();
        ASSERT_TRUE(WaitFor([&] { return !screen->isLoading(); }, 15000));
        QTest::mouseClick(screen->detailsButton(), Qt::LeftButton);
        // The condition never holds, so this simply lets 100 ms of events run. Without it, a wrong
        // charge for a refused link could arrive after the check and go unnoticed.
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(links.opened.size(), c.opens ? 1 : 0);
        // The handler is registered for https only, so the campaign's click count is what shows
        // that the other schemes were refused too.
        const cloud::ValueMap doc = cloud::blockingWait(cloud::firestore()->doc(QString::fromLatin1("advertising/" + id)).get()).data();
        EXPECT_EQ(doc.value("Placement").asList().at(0).asMap().value("Number of clicks"),
                  cloud::Value(qint64(c.opens ? 1 : 0)));
        // Brings the stack back to the welcome page before the next case opens its screen.
        nav->pop();
        settle();
        // The next campaign must not be this one again.
        cloud::blockingWait(cloud::firestore()->doc(QString::fromLatin1("advertising/" + id)).update({{"active", false}}));
    }
}

TEST_F(VideoAdScreenTest, DetailsBeforeAnyVideoOnlyLogs)
{
    // The screen is never pushed, so it has no campaign and no video when the button is pressed.
    VideoAdScreen screen(manager);
    // The capture starts after the screen is built, so only lines written from the click onwards
    // are compared.
    velnor::LogCapture log;
    QTest::mouseClick(screen.detailsButton(), Qt::LeftButton);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("No video URL available")});
    EXPECT_TRUE(links.opened.isEmpty());
}

TEST_F(VideoAdScreenTest, APlayerThatNeverPlaysLeavesWithoutAnImpression)
{
    // Every request now gets an empty 200 reply with the third field set; the "held answer" case
    // relies on it.
    server.setHandler([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, {}, true}; });
    // This file lies in the project's own storage folder, so it is refused for its content,
    // whereas the /etc/hosts case is about the location.
    QFile broken(project.path(QStringLiteral("storage/broken.avi")));
    QDir().mkpath(project.path(QStringLiteral("storage")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The length of 40 is given because the text contains zero bytes; without it the array would
    // end after the first five bytes.
    broken.write(QByteArray("RIFF\x10\0\0\0AVI junk that is no video at all", 40));
    broken.close();
    const struct {
        const char* what;
        QString address;
    } cases[] = {
        {"held answer", server.url("/held.avi")},
        {"broken file", QUrl::fromLocalFile(broken.fileName()).toString()},
        {"file outside the project", QStringLiteral("file:///etc/hosts")},
        {"no address", QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray id = "p" + QByteArray::number(++n);
        project.load(documents({videoCampaign(id, c.address)}));
        // The capture must exist before the screen opens, since the error may be logged at once.
        velnor::LogCapture log;
        // Half a second instead of the usual 15 keeps the held answer well inside the 10 seconds
        // that leftToSubjectChoice waits.
        open(std::chrono::milliseconds(500));
        EXPECT_TRUE(leftToSubjectChoice());
        EXPECT_TRUE(log.contains(QStringLiteral("Windows video player initialization error: ")));
        EXPECT_FALSE(anyViewRecorded({QString::fromLatin1(id)}));
        // Removes the subject choice, so that the depth of 2 expected in the next case is right
        // again.
        nav->pop();
        settle();
        cloud::blockingWait(cloud::firestore()->doc(QString::fromLatin1("advertising/" + id)).update({{"active", false}}));
    }
}

} // namespace

#include "video_ad_screen_test.moc"
