// The advertise-with-us page: its announcement picture and its three links.
#include "app_fixture.h"
#include "screenshot_fixture.h"
#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "http_test_server.h"
#include "screens/ads/campaign_screen.h"
#include "toolkit/fonts.h"
#include "toolkit/network_image.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "wait_for.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the campaign page in the app's navigator, feeds it announcements from a local project and
// follows what it shows and which links it opens. The recorder stands in for the desktop: while a
// test runs, QDesktopServices passes addresses of the registered schemes to its slot, so a button
// click ends up in a list that can be compared. Picture tests wait for the picture's visibility,
// because answers from the store arrive through the event loop. The class needs the generated moc
// include at the end, as it is declared in a source file.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Called by name through Qt's meta-object system, so it has to stay a slot taking one QUrl,
    // and a new name must also go into setUrlHandler.
    void open(const QUrl& url) { opened.append(url); }
};

class CampaignScreenTest : public testing_support::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // javascript is registered although the page must not open it: a link that slipped through
        // would be recorded and fail the comparison.
        for (const char* scheme : {"https", "http", "tel", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
    }
    void TearDown() override
    {
        // The handlers are process-wide and point at this fixture's recorder, so they are removed
        // before it is destroyed.
        for (const char* scheme : {"https", "http", "tel", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        AppFixture::TearDown();
    }

    CampaignScreen* openPage(const QString& console = QStringLiteral("https://ads.example.com/console"),
                             const QString& phone = QStringLiteral("tel:+213555000000"),
                             const QString& channel = QStringLiteral("https://t.example.com/support"))
    {
        auto* page = new CampaignScreen(console, phone, channel);
        // Set before the page is pushed, so its choices come from the seeded generator, which
        // gives an index from 0 to n - 1. The lambda refers to the fixture, which must outlive the
        // page.
        page->setRandomSource([this](qsizetype n) { return qsizetype(random.bounded(int(n))); });
        nav->push(page);
        return page;
    }
    // The address shown once the first answer is in ("" while nothing is shown).
    QString shownAfterAnswer(CampaignScreen* page)
    {
        // A timeout is no failure here: the visibility is read again afterwards and yields an
        // empty text. isVisibleTo asks whether the picture would show with its page, whatever the
        // state of the window.
        WaitFor([&] { return page->picture()->isVisibleTo(page); }, 1000);
        return page->picture()->isVisibleTo(page) ? page->picture()->address() : QString();
    }

    // The fixed seed makes the random choices the same in every run.
    QRandomGenerator random{20260};
    UrlRecorder urls;
};

TEST_F(CampaignScreenTest, ShowsARandomActiveAnnouncementOfItsType)
{
    project.load(R"({"documents": {
        "announcements/a1": {"type": "adsServices", "active": true, "image": "http://127.0.0.1:9/one.png"},
        "announcements/a2": {"type": "adsServices", "active": true, "image": "http://127.0.0.1:9/two.png"},
        "announcements/a3": {"type": "adsServices", "active": true, "image": "http://127.0.0.1:9/three.png"},
        "announcements/x1": {"type": "feed", "active": true, "image": "http://127.0.0.1:9/feed.png"},
        "announcements/x2": {"type": "adsServices", "active": false, "image": "http://127.0.0.1:9/off.png"}}})");
    QSet<QString> seen;
    // With three equally likely pictures, 15 openings miss at least one in about 0.7 % of
    // sequences, and the seed keeps a passing sequence passing.
    for (int i = 0; i < 15; ++i) {
        CampaignScreen* page = openPage();
        seen.insert(shownAfterAnswer(page));
        nav->pop();
        settle();
    }
    // Equality of the sets also rules out the announcement of another type, the inactive one, and
    // an empty text from a page that showed nothing.
    EXPECT_EQ(seen, QSet<QString>({"http://127.0.0.1:9/one.png", "http://127.0.0.1:9/two.png",
                                   "http://127.0.0.1:9/three.png"}));
}

TEST_F(CampaignScreenTest, PictureFollowsTheLiveAnswer)
{
    CampaignScreen* page = openPage();
    // A condition that never holds turns WaitFor into a fixed pause. Absence has no event to wait
    // for, so the page gets 200 ms in which it could wrongly show something.
    WaitFor([] { return false; }, 200);
    EXPECT_FALSE(page->picture()->isVisibleTo(page)) << "no announcement: the area stays empty";

    cloud::blockingWait(cloud::firestore()->doc("announcements/n1").set(
        {{"type", "adsServices"}, {"active", true}}));
    WaitFor([] { return false; }, 200);
    EXPECT_FALSE(page->picture()->isVisibleTo(page)) << "an announcement without image shows nothing";

    // The page stays open throughout, so the picture has to appear, and later vanish, from changes
    // to the document alone.
    cloud::blockingWait(cloud::firestore()->doc("announcements/n1").update({{"image", "http://127.0.0.1:9/n1.png"}}));
    EXPECT_EQ(shownAfterAnswer(page), QStringLiteral("http://127.0.0.1:9/n1.png"));

    cloud::blockingWait(cloud::firestore()->doc("announcements/n1").update({{"active", false}}));
    EXPECT_TRUE(WaitFor([&] { return !page->picture()->isVisibleTo(page); }));
}

TEST_F(CampaignScreenTest, OpensItsLinksUnderTheirSchemes)
{
    const struct {
        const char* what;
        QString console, phone, channel;
        QList<QUrl> opened;
    } cases[] = {
        {"the three links", "https://ads.example.com/c", "tel:+213555000000", "https://t.example.com/s",
         {QUrl("tel:+213555000000"), QUrl("https://t.example.com/s"), QUrl("https://ads.example.com/c")}},
        {"links of the wrong kind open nothing", "javascript:alert(1)", "https://example.com/not-a-phone",
         "tel:+213555000000", {}},
        {"empty links open nothing", "", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder lives as long as the test, so links from the previous case would otherwise
        // be counted again.
        urls.opened.clear();
        CampaignScreen* page = openPage(c.console, c.phone, c.channel);
        settle();
        for (const char* name : {"callButton", "chatButton", "consoleButton"}) {
            auto* button = page->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            button->click();
        }
        EXPECT_EQ(urls.opened, c.opened);
        nav->pop();
        settle();
    }
}

// The page as a user sees it with its announcement's picture; the picture of
// the window is written when VELNOR_SHOTS_DIR names a folder.
TEST_F(CampaignScreenTest, Picture)
{
    HttpTestServer server;
    QImage promo(640, 200, QImage::Format_RGB32);
    promo.fill(QColor(0x1e, 0x88, 0xe5));
    QByteArray png;
    // The buffer writes into png, which therefore holds the encoded picture once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    promo.save(&buffer, "PNG");
    server.set(QStringLiteral("/promo.png"), {200, png});
    // The JSON is split inside the image value because the server's address is known only at run
    // time; the closing quote and braces follow it.
    project.load(QByteArray(R"({"documents": {"announcements/a1": {"type": "adsServices", "active": true, "image": ")")
                 + server.url(QStringLiteral("/promo.png")).toUtf8() + "\"}}}");
    toolkit::loadFonts();
    CampaignScreen* page = openPage();
    window->resize(900, 1600);
    // Visibility alone would not do here: the height check and the written shot need the picture's
    // data to have arrived.
    ASSERT_TRUE(WaitFor([&] { return page->picture()->state() == toolkit::NetworkImage::State::Loaded; }, 5000));
    settle(6);
    EXPECT_TRUE(page->picture()->isVisibleTo(page));
    EXPECT_GT(page->picture()->height(), 0);
    testing_support::expectShows(window.get(),
                                 {QStringLiteral("الاعلان في المنصة"), QStringLiteral("أرقامنا تتحدث"),
                                  QStringLiteral("15K"), QStringLiteral("كيفية البدء؟"), QStringLiteral("تواصل معنا")},
                                 "campaign page");
    for (const char* name : {"callButton", "chatButton", "consoleButton"})
        EXPECT_NE(page->findChild<QPushButton*>(QString::fromLatin1(name)), nullptr) << name;
    testing_support::writeShot(window.get(), QStringLiteral("campaign_screen"));
}

} // namespace

#include "campaign_screen_test.moc"
