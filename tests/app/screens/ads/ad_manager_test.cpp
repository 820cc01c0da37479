// The campaign manager against a local project: prices, charges, selections,
// the video preload, the flags and the process-wide accessor.
#include "ads_support.h"

#include "app_fixture.h"
#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "http_test_server.h"
#include "resources/ad_manager.h"
#include "utils/session.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ads_testing;

namespace {

// Campaign documents are written as JSON into a local project, an AdManager works on them, and the
// outcome is read back from the stored documents, the session's flags and cached list, or the
// captured log. The price tests call static functions and need no project; the others go through
// AdManagerTest, which builds one manager for a fixed viewer and province. Manager calls return
// tasks: blockingWait finishes one before the checks, while the overlap tests start several first
// and wait afterwards. Loading adds to the project or replaces documents with the same path, so
// later steps of a test build on earlier ones.
const QString kViewer = QStringLiteral("viewer");
const QString kProvince = QStringLiteral("16- الجزائر");

class AdManagerTest : public testing_support::AppFixture {
protected:
    // The base set-up comes first because the session and the store are used right after it. The
    // province is in the session before any selection runs, since the selection tests expect
    // campaigns for another province to be left out.
    void SetUp() override
    {
        AppFixture::SetUp();
        session().setWilaya(kProvince);
        manager = AdManager::create(cloud::firestore(), kViewer);
    }

    // Reads the document afresh on each call, so a test can compare its state before and after a
    // charge.
    cloud::ValueMap doc(const QString& path) const
    {
        return cloud::blockingWait(cloud::firestore()->doc(path).get()).data();
    }
    bool exists(const QString& path) const { return cloud::blockingWait(cloud::firestore()->doc(path).get()).exists(); }
    // Keeps the order of the list, so comparing ids checks the sorting as well as the membership.
    // A campaign without an id would show up as an empty text rather than vanish.
    static QStringList ids(const QList<cloud::ValueMap>& campaigns)
    {
        QStringList out;
        for (const cloud::ValueMap& c : campaigns)
            out.append(c.value(QStringLiteral("id")).toString());
        return out;
    }

    std::shared_ptr<AdManager> manager;
};

// ---- prices ----

TEST(AdPrices, FieldsAreReadAsNumbersOrNumberTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // CPM is a price per thousand views and CPU is added once for a new viewer. With CPM 150 and
    // CPU 2 a later view costs 150 / 1000 = 0.15 and a first view 0.15 + 2 = 2.15; CPC is the
    // click price as it stands.
    struct Row {
        const char* what;
        cloud::ValueMap entry;
        double later, first, click;
        // Separates two ways to reach 0: a missing field, unreadable text or another kind of value
        // gives 0 silently, while a number that is negative or not finite gives 0 and leaves a log
        // line.
        bool logged;
    } rows[] = {
        {"numbers", {{"CPM", 150}, {"CPU", 2}, {"CPC", 20}}, 0.15, 2.15, 20, false},
        {"texts", {{"CPM", "150"}, {"CPU", "2"}, {"CPC", "20"}}, 0.15, 2.15, 20, false},
        {"reals", {{"CPM", 250.0}, {"CPU", 0.5}, {"CPC", 1.5}}, 0.25, 0.75, 1.5, false},
        {"missing", {}, 0, 0, 0, false},
        {"text that is no number", {{"CPM", "abc"}, {"CPC", "1,5"}}, 0, 0, 0, false},
        {"other kinds", {{"CPM", true}, {"CPC", cloud::ValueList{}}}, 0, 0, 0, false},
        {"negative", {{"CPM", -5}, {"CPC", -1}}, 0, 0, 0, true},
        {"negative text", {{"CPM", "-5"}, {"CPU", "-2"}}, 0, 0, 0, true},
        {"NaN text", {{"CPM", "NaN"}, {"CPC", "nan"}}, 0, 0, 0, true},
        {"infinite", {{"CPM", inf}, {"CPU", -inf}, {"CPC", "Infinity"}}, 0, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh capture per row keeps one row's warning from counting for the next. It spans all
        // three price calls, so one bad field is enough: "negative text" has no CPC and still
        // expects a line.
        velnor::LogCapture log;
        // Dividing by 1000 gives values such as 0.15 that have no exact binary form, hence the
        // comparison with a few units of rounding tolerance.
        EXPECT_DOUBLE_EQ(AdManager::laterViewPrice(row.entry, QStringLiteral("c1"), QStringLiteral("square")), row.later);
        EXPECT_DOUBLE_EQ(AdManager::firstViewPrice(row.entry, QStringLiteral("c1"), QStringLiteral("square")), row.first);
        EXPECT_DOUBLE_EQ(AdManager::clickPrice(row.entry, QStringLiteral("c1"), QStringLiteral("square")), row.click);
        EXPECT_EQ(log.contains(QStringLiteral("campaign c1, placement square")), row.logged) << log.joined().toStdString();
    }
}

TEST_F(AdManagerTest, CostsAreReadFromTheCampaign)
{
    // Mixes texts and a number in one entry: the first view costs 150 / 1000 + 3 = 3.15, a later
    // one 0.15.
    project.load(documents({campaign("c1", "[" + entry("square", R"(, "CPM": "150", "CPU": 3, "CPC": "20")") + "]")}));
    EXPECT_DOUBLE_EQ(cloud::blockingWait(manager->calculateFirstViewCost("c1", "square")), 3.15);
    EXPECT_DOUBLE_EQ(cloud::blockingWait(manager->calculateImpressionCost("c1", "square")), 0.15);
    EXPECT_DOUBLE_EQ(cloud::blockingWait(manager->calculateClickCost("c1", "square")), 20.0);
    // A placement the campaign does not have costs 0, just as a click on a campaign that does not
    // exist does. The first-view cost differs: for a missing campaign it throws, and the error
    // surfaces through blockingWait.
    EXPECT_DOUBLE_EQ(cloud::blockingWait(manager->calculateImpressionCost("c1", "sidebar")), 0.0);
    EXPECT_DOUBLE_EQ(cloud::blockingWait(manager->calculateClickCost("gone", "square")), 0.0);
    EXPECT_THROW(cloud::blockingWait(manager->calculateFirstViewCost("gone", "square")), cloud::Error);
}

// ---- charges ----

TEST_F(AdManagerTest, ChargesFollowBudgetAndViewRecord)
{
    enum class Act { Impression, Click };
    // One row is a complete scenario: the documents before, a single charge, and the state
    // expected after it. The two view counts use -1 for "no record", which leaves 0 free for a
    // record that lacks its viewCount.
    struct Row {
        const char* what;
        QByteArray campaignFields; // empty: no campaign at all
        QByteArray placement;      // the square entry's prices
        int viewsBefore;           // -1: no view record
        Act act;
        // What the caller believes about this being a first view. Two rows set it against the
        // stored record to show that the record decides the price.
        bool callerSaysFirst;
        cloud::Value budget;       // expected Budget after (null: campaign unchanged)
        // What was really charged, which may be less than the price: a click at 5 against a budget
        // of 3 costs 3.0 and leaves 0.
        cloud::Value cost;         // expected cost of the square entry
        qint64 impressions, clicks;
        int viewsAfter;            // -1: no view record
    };
    using V = cloud::Value;
    // With CPM 250, CPU 2 and a budget of 100, a first view costs 0.25 + 2 = 2.25 and leaves
    // 97.75; a later view costs 0.25 and leaves 99.75. Expected values spell out whole or real
    // numbers on purpose: an emptied budget is the whole number 0 when the price exceeded it, but
    // the real 0.0 when the price matched it exactly.
    const Row rows[] = {
        {"budget equal to the price", R"("Budget": 0.25, )", R"(, "CPM": 250)", 1, Act::Impression, false, V(0.0),
         V(0.25), 1, 0, 2},
        {"budget below the price", R"("Budget": 3, )", R"(, "CPC": 5)", -1, Act::Click, false, V(qint64(0)), V(3.0), 0,
         1, -1},
        {"price 0 rewrites the budget as a real", R"("Budget": 100, )", "", 1, Act::Impression, false, V(100.0),
         V(0.0), 1, 0, 2},
        {"negative price counts as 0", R"("Budget": 100, )", R"(, "CPM": "-5", "CPU": -2)", -1, Act::Impression,
         true, V(100.0), V(0.0), 1, 0, 1},
        {"NaN price counts as 0", R"("Budget": 100, )", R"(, "CPC": "NaN")", -1, Act::Click, false, V(100.0),
         V(0.0), 0, 1, -1},
        {"first view adds the unique viewer's price", R"("Budget": 100, )", R"(, "CPM": 250, "CPU": 2)", -1,
         Act::Impression, true, V(97.75), V(2.25), 1, 0, 1},
        {"CPU written as text", R"("Budget": 100, )", R"(, "CPM": 250, "CPU": "2")", -1, Act::Impression, true,
         V(97.75), V(2.25), 1, 0, 1},
        {"the record decides: a believed first view that is not", R"("Budget": 100, )", R"(, "CPM": 250, "CPU": 2)",
         3, Act::Impression, true, V(99.75), V(0.25), 1, 0, 4},
        {"the record decides: a first view the caller missed", R"("Budget": 100, )", R"(, "CPM": 250, "CPU": 2)",
         -1, Act::Impression, false, V(97.75), V(2.25), 1, 0, 1},
        {"a view record without viewCount counts as 0", R"("Budget": 100, )", R"(, "CPM": 250, "CPU": 2)", 0,
         Act::Impression, false, V(97.75), V(2.25), 1, 0, 1},
        {"campaign gone, first view: nothing", "", "", -1, Act::Impression, true, V(), V(), 0, 0, -1},
        {"campaign gone, later view still counts", "", "", 2, Act::Impression, false, V(), V(), 0, 0, 3},
        {"campaign gone, click: nothing", "", "", -1, Act::Click, false, V(), V(), 0, 0, -1},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Ids r1, r2 and so on give each row its own campaign and view record, because documents
        // loaded for earlier rows stay in the project.
        const QByteArray id = "r" + QByteArray::number(++n);
        QList<QByteArray> docs;
        // No fields means no campaign document at all, which is how the "campaign gone" rows come
        // about.
        if (!QByteArray(row.campaignFields).isEmpty())
            docs.append(campaign(id, "[" + entry("square", row.placement) + "]", row.campaignFields));
        if (row.viewsBefore > 0)
            docs.append(views(id, "viewer", row.viewsBefore));
        // Written by hand because views() always puts a viewCount in the record, and this case
        // needs a record without one.
        if (row.viewsBefore == 0)
            docs.append("\"advertising/" + id + "/UserViews/viewer\": {\"other\": 1}");
        // A click or first view on a missing campaign may have nothing to load; the id is then
        // simply unknown to the store.
        if (!docs.isEmpty())
            project.load(documents(docs));
        const QString adId = QString::fromLatin1(id);
        if (row.act == Act::Impression)
            cloud::blockingWait(manager->trackImpression(adId, QStringLiteral("square"), row.callerSaysFirst));
        else
            cloud::blockingWait(manager->trackClick(adId, QStringLiteral("square")));

        const QString viewsPath = QStringLiteral("advertising/") + adId + QStringLiteral("/UserViews/viewer");
        // Accepts both a missing record and one without a count. Clicks end here as well: they
        // never create a view count.
        if (row.viewsAfter < 0)
            EXPECT_FALSE(exists(viewsPath) && doc(viewsPath).contains(QStringLiteral("viewCount")));
        else
            EXPECT_EQ(doc(viewsPath).value(QStringLiteral("viewCount")), V(qint64(row.viewsAfter)));
        // A null budget marks the rows without a campaign. The check is that the charge did not
        // create the document, and there are no fields left to compare.
        if (row.budget.isNull()) {
            EXPECT_FALSE(exists(QStringLiteral("advertising/") + adId));
            continue;
        }
        const cloud::ValueMap c = doc(QStringLiteral("advertising/") + adId);
        EXPECT_EQ(c.value(QStringLiteral("Budget")), row.budget);
        // Index 0 is enough because the rows build campaigns with a single placement entry.
        const cloud::ValueMap e = c.value(QStringLiteral("Placement")).asList().at(0).asMap();
        EXPECT_EQ(e.value(QStringLiteral("current cost for this placement")), row.cost);
        EXPECT_EQ(e.value(QStringLiteral("Number of impressions")), V(row.impressions));
        EXPECT_EQ(e.value(QStringLiteral("Number of clicks")), V(row.clicks));
    }
}

TEST_F(AdManagerTest, ChargeForAnotherPlacementLeavesTheCampaignAlone)
{
    // Three ways for "sidebar" to be absent: a list that holds another placement, a Placement that
    // is no list, and an empty list.
    project.load(documents({campaign("c1", "[" + entry("square", R"(, "CPM": 250, "CPC": 3)") + "]"),
                            campaign("c2", R"("not a list")"), campaign("c3", "[]")}));
    for (const char* id : {"c1", "c2", "c3"}) {
        SCOPED_TRACE(id);
        const QString path = QStringLiteral("advertising/") + QLatin1String(id);
        // The whole document is kept, so a change to any field would show, not just one to the
        // budget or the counters.
        const cloud::ValueMap before = doc(path);
        cloud::blockingWait(manager->trackImpression(QLatin1String(id), QStringLiteral("sidebar"), true));
        cloud::blockingWait(manager->trackClick(QLatin1String(id), QStringLiteral("sidebar")));
        EXPECT_EQ(doc(path), before);
        // The view is still counted for the viewer even though nothing was charged. The count is 1
        // and not 2 because the click adds no view.
        EXPECT_EQ(doc(path + QStringLiteral("/UserViews/viewer")).value(QStringLiteral("viewCount")),
                  cloud::Value(qint64(1)));
    }
}

TEST_F(AdManagerTest, FirstViewsStartedTogetherPayTheUniqueViewerOnce)
{
    project.load(documents({campaign("c1",
                                     "[" + entry("square", R"(, "CPM": 250, "CPU": 2)") + ", "
                                         + entry("webbanner", R"(, "CPM": 250, "CPU": 2)") + "]")}));
    // None of the three tasks is waited for before the last has been started, so all of them may
    // find the viewer without a record. All claim to be first views, yet the unique viewer's price
    // may be taken once.
    auto a = manager->trackImpression(QStringLiteral("c1"), QStringLiteral("square"), true);
    auto b = manager->trackImpression(QStringLiteral("c1"), QStringLiteral("webbanner"), true);
    // A separate manager shares no members with the first one, so the single payment has to be
    // settled in the store rather than in one object's memory.
    auto other = AdManager::create(cloud::firestore(), kViewer); // a second window of the same viewer
    auto c = other->trackImpression(QStringLiteral("c1"), QStringLiteral("square"), true);
    cloud::blockingWait(std::move(a));
    cloud::blockingWait(std::move(b));
    cloud::blockingWait(std::move(c));
    const cloud::ValueMap campaignDoc = doc(QStringLiteral("advertising/c1"));
    // Three views at 0.25 and one unique viewer at 2 leave 100 - 2 - 0.75 = 97.25. These amounts
    // are exact in binary, so a plain equality holds in whatever order the charges land.
    EXPECT_EQ(campaignDoc.value(QStringLiteral("Budget")), cloud::Value(100 - 2 - 3 * 0.25));
    EXPECT_EQ(doc(QStringLiteral("advertising/c1/UserViews/viewer")).value(QStringLiteral("viewCount")),
              cloud::Value(qint64(3)));
}

// ---- selections ----

// One project that holds every kind of campaign the selections must sort out.
QByteArray selectionFixture()
{
    const QByteArray sq = "[" + entry("square", R"(, "ImageURL": "")") + "]";
    // Campaigns differ from the helper's defaults in the one or two fields under test. Extra
    // fields must end in a comma and a space, as the defaults are appended straight after them,
    // and the no-wilaya marker must be spelled exactly so, because campaign() removes that literal
    // text to produce a document without a province.
    return documents({
        campaign("a", sq, R"("Budget": 5, )"),
        campaign("k", "[" + entry("webbanner") + ", " + entry("video", R"(, "ImageURL": "http://v/k.mp4")") + "]",
                 R"("Budget": 3, )"),
        campaign("b", sq, R"("wilaya": "5- باتنة", )"),
        campaign("own", sq, R"("wilaya": "16- الجزائر", "Budget": 50, )"),
        campaign("c", sq, R"("no-wilaya": true, "Budget": 4, )"),
        campaign("d", sq, R"("MaxSeenPerUser": 0, )"),
        campaign("e", sq), views("e", "viewer", 7),
        campaign("h", sq, R"("Budget": 1, )"), views("h", "viewer", 1),
        campaign("f", R"("oops")"),
        campaign("g", sq, R"("MaxSeenPerUser": "x", )"),
        campaign("i", sq, R"("active": false, )"),
        campaign("j", sq, R"("Budget": 0, )"),
        campaign("m", sq, R"("verified": false, )"),
        campaign("w", "[" + entry("video") + "]", R"("MaxSeenPerUser": 3, "Budget": 2, )"), views("w", "viewer", 2),
    });
}

TEST_F(AdManagerTest, QueueSelectionTargetsCapsAndOrders)
{
    project.load(selectionFixture());
    velnor::LogCapture log;
    // Left out are b (another province), c (no province), d (cap 0), e (7 views already), f and g
    // (malformed), i (inactive), j (no budget) and m (unverified).
    const QList<cloud::ValueMap> queue = cloud::blockingWait(manager->preloadAd());
    // Fewest views first; among equals the store's order (Budget, then id).
    EXPECT_EQ(ids(queue), QStringList({"k", "a", "own", "h", "w"}));
    // h is fourth: its one recorded view places it behind the three unseen campaigns although its
    // budget of 1 is the lowest. The count from the view record is attached to the returned
    // campaign.
    EXPECT_EQ(queue.at(3).value(QStringLiteral("userViewCount")), cloud::Value(qint64(1)));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping malformed campaign: f")));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping malformed campaign: g")));
    EXPECT_TRUE(manager->queue().isEmpty()) << "preloadAd leaves the queue alone";
    // The flags are raised by the selection even though the queue stays empty. The banner comes
    // from k alone, and no campaign here has a sidebar entry.
    EXPECT_TRUE(session().squareAdAvailable());
    EXPECT_TRUE(session().webBannerAdAvailable());
    EXPECT_FALSE(session().sidebarAdAvailable());
}

TEST_F(AdManagerTest, VideoPreloadFillsCachedAds)
{
    project.load(selectionFixture());
    // A leftover entry shows that the preload replaces the list instead of adding to it.
    session().setCachedAds({cloud::ValueMap{{"id", "stale"}}});
    cloud::blockingWait(manager->preloadAdsVideos());
    // Cap 1 when not set; a campaign without a province is for everyone here.
    EXPECT_EQ(ids(session().cachedAds()), QStringList({"k", "c", "a", "own", "w"}));
    EXPECT_TRUE(session().videoAdAvailable());
    const cloud::ValueMap k = session().cachedAds().at(0);
    // k lists a webbanner before its video, so the address must come from the entry named video
    // and not from the first one.
    EXPECT_EQ(k.value(QStringLiteral("videoUrl")), cloud::Value("http://v/k.mp4"));
    // The document of k sets no cap; the cached copy carries the one that was applied.
    EXPECT_EQ(k.value(QStringLiteral("MaxSeenPerUser")), cloud::Value(qint64(1)));
    // w has a video entry without an address and still gets the key, whereas c has no video entry
    // and gets no key at all. Readers of the list can tell the two apart.
    EXPECT_EQ(session().cachedAds().at(4).value(QStringLiteral("videoUrl")), cloud::Value(""));
    EXPECT_FALSE(session().cachedAds().at(1).contains(QStringLiteral("videoUrl")));
}

TEST_F(AdManagerTest, OverlappingVideoPreloadsLeaveOneList)
{
    project.load(documents({campaign("a", "[" + entry("video") + "]"), campaign("b", "[" + entry("video") + "]")}));
    // The pause holds the answers back long enough for the calls below to overlap; the store also
    // counts its queries.
    auto slow = std::make_shared<DelayedStore>(cloud::firestore(), std::chrono::milliseconds(30));
    auto remote = AdManager::create(slow, kViewer);
    session().setCachedAds({cloud::ValueMap{{"id", "old"}}});
    auto first = remote->preloadAdsVideos();
    auto second = remote->preloadAdsVideos();
    // Nothing has waited since the calls were made, so the first query is still pending. Clearing
    // the list at the start of a preload would fail here.
    EXPECT_EQ(ids(session().cachedAds()), QStringList({"old"})) << "the list is kept until the answer is there";
    auto third = remote->preloadAdsVideos();
    cloud::blockingWait(std::move(first));
    cloud::blockingWait(std::move(second));
    cloud::blockingWait(std::move(third));
    EXPECT_EQ(ids(session().cachedAds()), QStringList({"a", "b"}));
    // The three overlapping calls share one query. Once it is done, a new call asks the store
    // again, which is why the count reaches 2 below and the list still has two entries, not four.
    EXPECT_EQ(slow->queries, 1);
    cloud::blockingWait(remote->preloadAdsVideos());
    EXPECT_EQ(ids(session().cachedAds()), QStringList({"a", "b"}));
    EXPECT_EQ(slow->queries, 2);
}

TEST_F(AdManagerTest, RetiredManagerLeavesSharedValuesAlone)
{
    project.load(documents({campaign("a", "[" + entry("square") + ", " + entry("video") + "]")}));
    auto slow = std::make_shared<DelayedStore>(cloud::firestore(), std::chrono::milliseconds(30));
    auto old = AdManager::create(slow, kViewer);
    // Both loads are in flight when the manager is retired, so their answers arrive at an object
    // that may no longer touch the queue or the session.
    auto lateSelection = old->initialize();
    auto latePreload = old->preloadAdsVideos();
    old->retire();
    cloud::blockingWait(std::move(lateSelection));
    cloud::blockingWait(std::move(latePreload));
    EXPECT_TRUE(old->queue().isEmpty());
    EXPECT_TRUE(session().cachedAds().isEmpty());
    EXPECT_FALSE(session().squareAdAvailable() || session().videoAdAvailable());
    // Charges begun after retirement finish without an error but write nothing: no view record
    // appears and the click counter stays at 0.
    cloud::blockingWait(old->trackImpression(QStringLiteral("a"), QStringLiteral("square"), true));
    cloud::blockingWait(old->trackClick(QStringLiteral("a"), QStringLiteral("square")));
    EXPECT_FALSE(exists(QStringLiteral("advertising/a/UserViews/viewer")));
    const cloud::ValueMap e = doc(QStringLiteral("advertising/a")).value(QStringLiteral("Placement")).asList()[0].asMap();
    EXPECT_EQ(e.value(QStringLiteral("Number of clicks")), cloud::Value(qint64(0)));
}

TEST_F(AdManagerTest, EmptyVideoPreloadClearsTheFlag)
{
    // Starts from a raised flag and a filled list, with no campaign loaded. The video flag can
    // fall again, unlike the picture flags in the next test.
    session().setVideoAdAvailable(true);
    session().setCachedAds({cloud::ValueMap{{"id", "old"}}});
    cloud::blockingWait(manager->preloadAdsVideos());
    EXPECT_TRUE(session().cachedAds().isEmpty());
    EXPECT_FALSE(session().videoAdAvailable());
}

TEST_F(AdManagerTest, PictureFlagsOnlyRiseDuringASession)
{
    struct Step {
        const char* what;
        QByteArray fixture;
        bool square, sidebar, banner;
    };
    // The order matters: the project, the manager and the session carry over, so a row's flags are
    // the sum of all steps so far. The last two rows reuse the id b, so the banner for everyone
    // replaces the one for another province.
    const Step steps[] = {
        {"nothing yet", "", false, false, false},
        {"a video campaign raises none", documents({campaign("v", "[" + entry("video") + "]")}), false, false, false},
        {"an entry without its name raises none",
         documents({campaign("x", R"([{"ImageURL": "", "square": true}, "square"])")}), false, false, false},
        {"square and side bar", documents({campaign("s", "[" + entry("square") + ", " + entry("sidebar") + "]")}),
         true, true, false},
        {"the square campaign runs out: the flags stay",
         documents({campaign("s", "[" + entry("square") + ", " + entry("sidebar") + "]", R"("Budget": 0, )")}), true,
         true, false},
        {"a banner for another province raises nothing",
         documents({campaign("b", "[" + entry("webbanner") + "]", R"("wilaya": "5- باتنة", )")}), true, true, false},
        {"a banner", documents({campaign("b", "[" + entry("webbanner") + "]")}), true, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // An empty fixture loads nothing and checks the flags as a new session has them.
        if (!step.fixture.isEmpty())
            project.load(step.fixture);
        cloud::blockingWait(manager->preloadAd());
        EXPECT_EQ(session().squareAdAvailable(), step.square);
        EXPECT_EQ(session().sidebarAdAvailable(), step.sidebar);
        EXPECT_EQ(session().webBannerAdAvailable(), step.banner);
    }
}

TEST_F(AdManagerTest, QueueOperations)
{
    project.load(documents({campaign("a", "[" + entry("sidebar") + "]", R"("Budget": 1, )"),
                            campaign("b", "[" + entry("sidebar") + "]", R"("Budget": 2, )")}));
    // On an empty queue there is no next campaign, and asking for one does not fill the queue by
    // itself.
    EXPECT_FALSE(manager->getNextAd());
    EXPECT_TRUE(manager->queue().isEmpty());

    cloud::blockingWait(manager->loadNextAd());
    EXPECT_EQ(ids(manager->queue()), QStringList({"a", "b"}));
    EXPECT_TRUE(session().sidebarAdAvailable());

    // A non-empty queue is not reloaded.
    project.load(documents({campaign("0", "[" + entry("sidebar") + "]", R"("Budget": 0.5, )")}));
    // Campaign 0 has the lowest budget and would come first after a reload; its absence shows that
    // the filled queue was kept.
    cloud::blockingWait(manager->loadNextAd());
    EXPECT_EQ(ids(manager->queue()), QStringList({"a", "b"}));

    EXPECT_EQ(manager->getNextAd()->value(QStringLiteral("id")), cloud::Value("a"));
    // initialize, in contrast to loadNextAd, selects again although the queue is not empty, and
    // now 0 leads with 0.5 ahead of 1 and 2.
    cloud::blockingWait(manager->initialize());
    EXPECT_EQ(ids(manager->queue()), QStringList({"0", "a", "b"}));

    // A recorded impression raises the campaign's count in the queue, up to its cap.
    project.load(documents({campaign("a", "[" + entry("sidebar") + "]", R"("Budget": 1, "MaxSeenPerUser": 2, )")}));
    cloud::blockingWait(manager->initialize());
    // Looks the campaign up in the current queue at each call, since a copy taken earlier would
    // not show a raised count. It returns the whole campaign, or an empty map when a is not
    // queued.
    const auto countOfA = [&] {
        for (const cloud::ValueMap& c : manager->queue())
            if (c.value(QStringLiteral("id")) == cloud::Value("a"))
                return c;
        return cloud::ValueMap{};
    };
    // The count goes 0, 1, 2 against a cap of 2: below the cap at first, at it after the second
    // impression. The following initialize then drops a from the queue.
    EXPECT_FALSE(AdManager::atQueueCap(countOfA()));
    cloud::blockingWait(manager->trackImpression(QStringLiteral("a"), QStringLiteral("sidebar"), true));
    EXPECT_EQ(countOfA().value(QStringLiteral("userViewCount")), cloud::Value(qint64(1)));
    cloud::blockingWait(manager->trackImpression(QStringLiteral("a"), QStringLiteral("sidebar"), false));
    EXPECT_TRUE(AdManager::atQueueCap(countOfA()));
    cloud::blockingWait(manager->initialize());
    EXPECT_EQ(ids(manager->queue()), QStringList({"0", "b"}));
}

TEST_F(AdManagerTest, PictureChecksOnlyLog)
{
    // Answers one address with 200 and knows nothing of the other, giving one picture that passes
    // and one that fails without leaving the machine.
    HttpTestServer server;
    server.set(QStringLiteral("/ok.png"), {200, {}});
    const QString ok = server.url(QStringLiteral("/ok.png"));
    const QString missing = server.url(QStringLiteral("/missing.png"));
    project.load(documents({campaign("a",
                                     "[" + entry("square", ", \"ImageURL\": \"" + ok.toUtf8() + "\"") + ", "
                                         + entry("webbanner", ", \"ImageURL\": \"" + missing.toUtf8() + "\"") + ", "
                                         + entry("sidebar", R"(, "ImageURL": "file:///etc/passwd")") + ", "
                                         + entry("video", R"(, "ImageURL": "http://127.0.0.1:1/v.mp4")") + "]")}));
    velnor::LogCapture log;
    const QList<cloud::ValueMap> queue = cloud::blockingWait(manager->preloadAd());
    // Failed pictures are reported in the log but do not remove the campaign from the selection.
    EXPECT_EQ(ids(queue), QStringList({"a"}));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Image URL validated: ") + ok)) << log.joined().toStdString();
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Error validating image for placement: webbanner - Error validating image URL: Invalid image URL: ")
        + missing));
    EXPECT_TRUE(log.contains(QStringLiteral("Error validating image for placement: sidebar - Error validating image URL: ")));
    // Video entries are not checked as pictures, so no line mentions that placement.
    EXPECT_FALSE(log.contains(QStringLiteral("placement: video")));
    // HEAD asks for the headers alone, so checking a picture does not download it. The two
    // requests are the ok and the missing picture; the file address fails without reaching the
    // server.
    for (const HttpTestServer::Request& r : server.requests())
        EXPECT_EQ(r.method, QByteArray("HEAD"));
    EXPECT_EQ(server.requests().size(), 2);
}

// ---- the process-wide manager ----

TEST_F(AdManagerTest, AccessorFollowsTheSignedInAccount)
{
    // Without a signed-in account there is no viewer to count for, and the accessor throws instead
    // of returning a null pointer.
    EXPECT_THROW(session().adManager(), cloud::Error);
    const QString first = signIn(QStringLiteral("one@example.com"));
    const std::shared_ptr<AdManager> one = session().adManager();
    EXPECT_EQ(one->uid(), first);
    // While the account stays the same, the accessor hands out the same object, so its queue is
    // shared by all callers.
    EXPECT_EQ(session().adManager(), one);

    project.load(documents({campaign("a", "[" + entry("square") + ", " + entry("video") + "]")}));
    cloud::blockingWait(one->initialize());
    cloud::blockingWait(one->preloadAdsVideos());
    // Asserted before the sign-out, because the checks for cleared values would prove nothing if
    // the values had never been set.
    ASSERT_TRUE(session().squareAdAvailable() && session().videoAdAvailable());
    ASSERT_EQ(session().cachedAds().size(), 1);

    cloud::blockingWait(cloud::auth()->signOut());
    settle(); // the sign-out is announced from the event loop
    // The test's own pointer keeps the old manager alive, so its retirement and emptied queue can
    // be inspected after the session has let go of it.
    EXPECT_TRUE(one->isRetired());
    EXPECT_TRUE(one->queue().isEmpty());
    EXPECT_TRUE(session().cachedAds().isEmpty());
    // Signing out lowers the picture flags too, which a new selection within a session does not
    // do.
    EXPECT_FALSE(session().squareAdAvailable() || session().videoAdAvailable());
    EXPECT_THROW(session().adManager(), cloud::Error);

    const QString second = signIn(QStringLiteral("two@example.com"));
    const std::shared_ptr<AdManager> two = session().adManager();
    // The first manager is still held here, so the two pointers cannot be equal through a reused
    // address.
    EXPECT_NE(two, one);
    EXPECT_EQ(two->uid(), second);
    EXPECT_EQ(session().adManager(), two);
}

} // namespace
