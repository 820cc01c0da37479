// The tools page's advertising banner.
#include "ads_support.h"

#include "app_fixture.h"
#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "http_test_server.h"
#include "resources/ad_manager.h"
#include "screens/tools/study_tools_list.h"
#include "screens/tools/study_tools_page.h"
#include "utils/session.h"
#include "wait_for.h"
#include "widgets/ads/ad_container_banner_web.h"

#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace ads_testing;

namespace {

class ToolsPageBanner : public testing_support::AppFixture {};

TEST_F(ToolsPageBanner, EmptyWithoutSignedInViewerOrCampaign)
{
    // The only campaign here has a square placement, which can never fill the banner slot, so the
    // slot must stay flat in both passes.
    project.load(documents({campaign("sq", "[" + entry("square") + "]")}));
    // The signed-out pass has to come first, because signing in lasts for the rest of the test.
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "no banner campaign" : "nobody signed in");
        if (signedIn) {
            signIn(QStringLiteral("amina@example.com"));
            cloud::blockingWait(session().adManager()->initialize());
        }
        auto* page = new StudyToolsPage;
        nav->push(page);
        settle();
        EXPECT_EQ(page->list()->bannerSlot()->height(), 0);
        // Signed out, the banner widget is not even created. Signed in, it exists but takes no
        // height, since it found nothing to show.
        EXPECT_EQ(page->list()->bannerSlot()->findChild<AdContainerBannerWeb*>() != nullptr, signedIn);
    }
}

TEST_F(ToolsPageBanner, ShowsABannerCampaignAndChargesItOnce)
{
    HttpTestServer server;
    QImage image(300, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    server.set(QStringLiteral("/b.png"), {200, png});
    // With a CPM of 1000 a single view costs 1000 / 1000 = 1, so a second charge would show
    // clearly in the budget checked at the end.
    project.load(documents({campaign(
        "wb", "[" + entry("webbanner", ", \"ImageURL\": \"" + server.url("/b.png").toUtf8() + "\", \"CPM\": 1000") + "]")}));
    const QString uid = signIn(QStringLiteral("amina@example.com"));
    cloud::blockingWait(session().adManager()->initialize());

    auto* page = new StudyToolsPage;
    nav->push(page);
    auto* banner = page->list()->bannerSlot()->findChild<AdContainerBannerWeb*>();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(WaitFor([&] { return banner->isShowingAd(); }));
    EXPECT_GT(page->list()->bannerSlot()->height(), 0);
    const auto views = [&] {
        return cloud::blockingWait(cloud::firestore()->doc("advertising/wb/UserViews/" + uid).get())
            .data()
            .value("viewCount")
            .toInt();
    };
    // The view is recorded some time after the picture appears. Waiting for the first charge here
    // makes the later check of the same count mean that scrolling added nothing.
    ASSERT_TRUE(WaitFor([&] { return views() == 1; }));
    // Redraws and scrolling do not charge it again.
    page->list()->verticalScrollBar()->setValue(100);
    page->list()->verticalScrollBar()->setValue(0);
    settle(6);
    EXPECT_EQ(views(), 1);
    const cloud::ValueMap c = cloud::blockingWait(cloud::firestore()->doc("advertising/wb").get()).data();
    EXPECT_EQ(c.value("Placement").asList().at(0).asMap().value("Number of impressions"), cloud::Value(qint64(1)));
    // One view leaves 100 - 1 = 99; a charge for each redraw would bring it lower.
    EXPECT_EQ(c.value("Budget"), cloud::Value(100 - 1.0));
}

} // namespace
