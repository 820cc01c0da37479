// The Algerian feed on a project loaded by the back office from
// fixtures/dz_project.json (the campaigns' pictures served on loopback),
// signed in as its accounts and driven through the real screens: pictures for
// a person to look at, written only when VELNOR_SHOTS_DIR names a folder
// (skipped otherwise). The view count of the teacher's posts and the
// moderation's outcome are checked on the way. In the fixture @STORAGE@ stands
// for the project's file-store folder as a file address and @SERVER@ for the
// loopback server's address.
#include "imported_project_shots.h"
#include "posts_support.h"
#include "test_video.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/firestore/firestore.h"
#include "cloud/storage/storage.h"
#include "http_test_server.h"
#include "resources/ad_manager.h"
#include "screens/feed/dz_video_ad.h"
#include "screens/feed/feed_screen.h"
#include "screens/feed/infinite_scroll_list_view_dz.h"
#include "screens/feed/post_screen.h"
#include "screens/feed/search_posts_screen.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_picker.h"
#include "toolkit/fonts.h"
#include "toolkit/image_loader.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "resources/auth_methods.h"
#include "resources/session_data.h"
#include "responsive/responsive_layout.h"
#include "screens/login_screen.h"
#include "widgets/ads/ad_container_side_bar_web.h"
#include "utils/session.h"
#include "widgets/post_card.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <video_player/video_player_service.h>
#include <QTest>
#include <QToolButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include "test_paths.h"

namespace {

// Paints the caption, centred and word-wrapped inside a 10-pixel margin, on a flat colour and
// returns the picture as PNG bytes. Each picture has its own colour and text, so a person can tell
// from a shot which file landed in which slot. The painter is ended before the image is encoded.
QByteArray pictureBytes(QSize size, const QColor& colour, const QString& caption, int fontSize = 48)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(toolkit::rubikFont(fontSize, QFont::Bold));
    p.drawText(image.rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, caption);
    p.end();
    return testing_support::pngBytes(image);
}

// Writes the document into memory through a QBuffer, one line of text per page. With a title
// "Sujet de maths" and 2 pages, the pages read "Sujet de maths - 1" and "Sujet de maths - 2".
QByteArray pdfBytes(const QString& title, int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // The first page exists as soon as the painter begins, so a new one is asked for only from
        // the second turn on; asking at 0 as well would leave a blank page in front.
        if (i)
            writer.newPage();
        p.setFont(QFont(QStringLiteral("Sans"), 24));
        // The position is in the writer's own dots, 1200 to the inch by default, so the text
        // starts half an inch across and its baseline lies one inch down.
        p.drawText(600, 1200, QStringLiteral("%1 - %2").arg(title).arg(i + 1));
    }
    // Ending the painter is what completes the PDF in the buffer; bytes returned before that would
    // be a truncated document.
    p.end();
    return bytes;
}

// Keeps the order of the list's posts, so the result is a snapshot of what is loaded at the time
// of the call; pages loaded later need a new call.
QStringList idsOf(const InfiniteScrollListViewDZ* list)
{
    QStringList out;
    for (const cloud::ValueMap& p : list->posts())
        out << postText(p, QStringLiteral("postId"));
    return out;
}

// Puts the same world under each test: campaign pictures on loopback, post and course files in
// storage, the imported project and the files to pick. A test then calls signInAs() before
// openFeed(), because the feed is built from the session's profile values, and uses scrollToRow()
// to bring a row into view before a shot.
class DzImportedProjectShots : public testing_support::ImportedProjectFixture {
protected:
    void SetUp() override
    {
        ImportedProjectFixture::SetUp();
        toolkit::ThemeManager::instance().setTheme(AppThemes::lightTheme());
        // The ad manager and both course lists belong to the session, not to this fixture, so they
        // are emptied here and again in TearDown() to keep one test's campaigns and courses out of
        // the next.
        session().resetAdManager();
        session().setPriorityCourses({});
        session().setExcellenceCourses({});

        // The campaigns' pictures on loopback; the posts' and courses' files in the project.
        server.set(QStringLiteral("/banner.png"),
                   {200, pictureBytes({1200, 200}, QColor(0x1E, 0x88, 0xE5), QStringLiteral("مدرسة الغد — سجل الآن"))});
        server.set(QStringLiteral("/side.png"),
                   {200, pictureBytes({400, 800}, QColor(0x8E, 0x24, 0xAA), QStringLiteral("أكاديمية النور\nدروس الدعم"))});
        server.set(QStringLiteral("/square1.png"),
                   {200, pictureBytes({600, 600}, QColor(0x43, 0xA0, 0x47), QStringLiteral("مكتبة النجاح"))});
        server.set(QStringLiteral("/square2.png"),
                   {200, pictureBytes({600, 600}, QColor(0xF4, 0x51, 0x1E), QStringLiteral("ملخصات الباك"))});
        const auto storage = cloud::storage();
        const struct {
            const char* path;
            QColor colour;
            const char* caption;
        } files[] = {
            {"posts/fixture/photo1.png", QColor(0x3F, 0x51, 0xB5), "الصورة 1"},
            {"posts/fixture/photo2.png", QColor(0xE9, 0x1E, 0x63), "الصورة 2"},
            {"posts/fixture/photo3.png", QColor(0x00, 0x96, 0x88), "الصورة 3"},
            {"tutorials/maths.png", QColor(0x37, 0x47, 0x4F), "دورة الرياضيات"},
            {"tutorials/physics.png", QColor(0x6D, 0x4C, 0x41), "الفيزياء"},
        };
        // Paths are plain ASCII while captions are Arabic, hence the two conversions; reading a
        // caption as Latin-1 would garble it. Each upload is waited for, so the files are in place
        // before the project is loaded and a test begins.
        for (const auto& f : files)
            cloud::blockingWait(storage->ref(QString::fromLatin1(f.path))
                                    .putData(pictureBytes({800, 500}, f.colour, QString::fromUtf8(f.caption), 56)));
        cloud::blockingWait(storage->ref(QStringLiteral("posts/fixture/notes.pdf"))
                                .putData(pdfBytes(QStringLiteral("Sujet de maths"), 2)));
        // The loopback address is known only at run time, so it is put in place of the marker
        // while the project loads. The macro is needed because a fatal failure inside a helper
        // ends only that helper; without it SetUp() would carry on with a half-loaded project.
        ASSERT_NO_FATAL_FAILURE(loadProject(VELNOR_DZFEED_FIXTURES "/dz_project.json",
                                            {{"@SERVER@", server.url(QString()).toUtf8()}}));

        // Two pictures and one PDF: FeedPages later expects exactly 2 photo addresses and 1 PDF
        // address on the post it publishes, so a change here must be matched there.
        writePicks(pictureBytes({800, 500}, QColor(0x67, 0x3A, 0xB7), QStringLiteral("صورة جديدة %1").arg(1), 56),
                   pictureBytes({800, 500}, QColor(0xFF, 0x98, 0x00), QStringLiteral("صورة جديدة %1").arg(2), 56),
                   pdfBytes(QStringLiteral("Fiche de chimie"), 2));
    }
    void TearDown() override
    {
        // The window goes first, and events are run, so that its screens are gone before the
        // session's ad manager and courses are reset under them.
        window.reset();
        settle();
        session().resetAdManager();
        session().setPriorityCourses({});
        session().setExcellenceCourses({});
        AppFixture::TearDown();
    }

    // Signs in as the fixture's account and does what start-up does for the
    // feed: the profile values, the promoted courses and the ad selection.
    QString signInAs(const QString& email)
    {
        // One test may sign in several accounts in turn, so the previous one is signed out and its
        // session values cleared first. Clearing has to come before the new sign-in, or it would
        // wipe the values that sign-in has just loaded.
        if (cloud::auth()->currentUser())
            cloud::blockingWait(cloud::auth()->signOut());
        session().clear();
        const QString uid = ImportedProjectFixture::signInAs(email);
        // Both steps are waited for, so a caller can check the promoted courses and the ad
        // availability right after this returns, with no polling of its own.
        cloud::blockingWait(fetchTutorialsSeparately());
        cloud::blockingWait(session().adManager()->initialize());
        return uid;
    }
    FeedScreen* openFeed(const QString& uid)
    {
        auto* feed = new FeedScreen(QStringLiteral("DZ"), uid, session().username(), session().type(), session().speciality(),
                                    session().photoUrl());
        nav->push(feed);
        InfiniteScrollListViewDZ* list = feed->list();
        // Three things must have arrived: the posts, the built body and the account's moderation.
        // The last is an optional value that ModeratedUsers reads, and tapping the prompt gives
        // the outcome that test checks, so it must be known before the feed is handed back.
        EXPECT_TRUE(WaitFor([list] { return !list->isLoading() && list->bodyShown() && list->moderation(); }));
        // Fixes which way round the square ads are shown, so that the pictures come out the same
        // on each run.
        list->setShowSquareAdFirst(true);
        settle(6);
        return feed;
    }
    // As save(), but the picture is taken from the screen when there is one
    // (QT_QPA_PLATFORM=xcb): the video view draws on a surface of its own,
    // which a widget's grab() leaves empty.
    void saveFromScreen(const QString& name)
    {
        // Elsewhere there is no X11 screen to read from, so the ordinary widget picture has to do.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            save(name);
            return;
        }
        // A screen grab sees only what has really been drawn, so the window gets some 400 ms of
        // real time, with events running, between two rounds of settling.
        settle(6);
        ProcessEventsFor(400);
        settle(3);
        // With no folder named, nothing is written and the call has only waited.
        const QString folder = testing_support::shotsFolder();
        if (!folder.isEmpty())
            window->screen()->grabWindow(window->winId()).save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    // Scrolls the list so that the row named `name` (or holding the card of
    // `postId`) stands at the top; false when no such row was built.
    static bool scrollToRow(InfiniteScrollListViewDZ* list, const std::function<bool(QWidget*)>& matches)
    {
        // Rows are built lazily, so a row far down has no widget to look at until the list is
        // scrolled there. The search therefore visits each index in turn, lays the list out and
        // tests the widget. When nothing matches, the list stays at its last row, so callers
        // wanting the top again must reset the offset.
        toolkit::LazyListView* view = list->list();
        for (int i = 0; i < view->count(); ++i) {
            view->setScrollOffset(view->rowTop(i));
            view->layoutNow();
            settle();
            if (QWidget* row = view->rowWidget(i); row && matches(row)) {
                // Leaves 8 pixels above the row without going past the start: a row top of 300
                // gives an offset of 292, while a row top of 5 gives 0. The top is read again
                // because layout may have moved the row since the scroll.
                view->setScrollOffset(std::max(0, view->rowTop(i) - 8));
                view->layoutNow();
                return true;
            }
        }
        return false;
    }
    static bool isPostRow(QWidget* row, const QString& postId)
    {
        // The search covers the row's descendants at any depth but not the row itself, so it
        // relies on the card being nested inside the row widget.
        for (PostCard* card : row->findChildren<PostCard*>())
            if (card->postId() == postId)
                return true;
        return false;
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with a fresh server
    // and its routes are set again in SetUp().
    HttpTestServer server;
};

} // namespace

// One long walk through a single signed-in session: wide feed, narrow feed, search, then
// publishing. Each stage leaves the window size, scroll offset and top screen that the next one
// starts from, so the order of the steps matters.
TEST_F(DzImportedProjectShots, FeedPages)
{
    const QString sara = signInAs(QStringLiteral("sara@example.dz"));
    // Fatal checks, because the shots below would be empty of ads and promotions without these
    // campaigns and courses.
    ASSERT_TRUE(session().sidebarAdAvailable() && session().webBannerAdAvailable() && session().squareAdAvailable()) << "the fixture's campaigns";
    // Only the sum is checked, so it does not matter how the two courses are split between the
    // priority and excellence lists.
    ASSERT_EQ(session().priorityCourses().size() + session().excellenceCourses().size(), 2) << "the two promoted courses";

    // Wide: side bar, prompt and posts; the teacher's post at 999 counted to
    // 1000, the one at 1001 left out.
    FeedScreen* feed = openFeed(sara);
    InfiniteScrollListViewDZ* list = feed->list();
    const QStringList ids = idsOf(list);
    EXPECT_TRUE(ids.contains(QStringLiteral("dz-03")));
    EXPECT_FALSE(ids.contains(QStringLiteral("dz-05"))) << "over 1,000 viewers";
    // The count is written to the database after the feed opens, so it is polled for instead of
    // read once.
    EXPECT_TRUE(WaitFor([] {
        return posts_test::readDocument(QStringLiteral("posts/dz-03")).value(QStringLiteral("seen")).toInt() == 1000;
    }));
    const cloud::ValueMap counted = posts_test::readDocument(QStringLiteral("posts/dz-03"));
    EXPECT_TRUE(counted.value(QStringLiteral("viewsUids")).toStringList().contains(sara));
    // Read after the other post's count has landed, so an increment made in the same pass would
    // have had time to show up here as 1002.
    EXPECT_EQ(posts_test::readDocument(QStringLiteral("posts/dz-05")).value(QStringLiteral("seen")).toInt(), 1001)
        << "a post over the limit is not counted";
    ASSERT_NE(list->sideBar(), nullptr);
    save(QStringLiteral("01_feed_wide"));
    EXPECT_TRUE(scrollToRow(list, [](QWidget* row) { return isPostRow(row, QStringLiteral("dz-03")); }));
    save(QStringLiteral("02_feed_wide_post_seen_1000"));

    // Narrow: banner, prompt, the ad slots and the promotions among the posts.
    window->resize(480, 860);
    settle(6);
    // The search for the teacher's post left the list scrolled down; the shot wants the banner and
    // prompt at the start.
    list->list()->setScrollOffset(0);
    save(QStringLiteral("03_feed_narrow_top"));
    EXPECT_TRUE(scrollToRow(list, [](QWidget* row) { return row->objectName() == QLatin1String("squareAdSlot"); }));
    save(QStringLiteral("04_feed_narrow_square_ad"));
    // The rest of the pages, so that a promotion's place is reached.
    for (int i = 0; i < 5 && list->hasCursor(); ++i) {
        // Runs at most five times and stops sooner when no cursor is left, so a feed that kept
        // offering pages could not hang the test.
        list->list()->setScrollOffset(list->list()->maxScrollOffset());
        list->loadMorePosts();
        EXPECT_TRUE(WaitFor([list] { return !list->isLoading(); }));
        settle();
    }
    // The row name alone is not enough: a promotion row with an empty tutorialID is passed over,
    // so the shot shows one tied to a course.
    EXPECT_TRUE(scrollToRow(list, [](QWidget* row) {
        return row->objectName() == QLatin1String("promotionRow") && !row->property("tutorialID").toString().isEmpty();
    }));
    save(QStringLiteral("05_feed_narrow_promotion"));

    // Search, from the narrow window's app bar.
    ASSERT_TRUE(feed->hasAppBar());
    feed->searchButton()->click();
    settle();
    auto* search = topAs<SearchPostsScreen>();
    ASSERT_NE(search, nullptr);
    // The spy has to exist before Return is pressed, or a search that finished quickly would go
    // unseen and the wait below would time out.
    QSignalSpy found(search, &SearchPostsScreen::searchFinished);
    search->searchField()->setText(QStringLiteral("مراجعة"));
    QTest::keyClick(search->searchField(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return found.count() == 1; }));
    save(QStringLiteral("06_search"));
    nav->pop();
    settle();
    // Back to the wide layout, so that the composer and the published post are shown at desktop
    // size.
    window->resize(1280, 720);
    settle();

    // Publishing pictures and a PDF, then the post at the top after a refresh.
    list->promptTapped();
    settle();
    auto* composer = topAs<PostScreen>();
    ASSERT_NE(composer, nullptr);
    ASSERT_NO_FATAL_FAILURE(publishWithPicks(composer, QStringLiteral("ملخص الكيمياء العضوية مع تمارين محلولة"),
                                             QStringLiteral("07_composer_filled"),
                                             QStringLiteral("08_composer_published")));
    // The feed's posts are reloaded here, so the checks below look at what was stored, not at what
    // the composer held.
    list->refresh();
    ASSERT_TRUE(WaitFor([list] { return !list->isLoading() && list->bodyShown(); }));
    const cloud::ValueMap newest = list->posts().first();
    EXPECT_EQ(postText(newest, QStringLiteral("uid")), sara);
    EXPECT_EQ(newest.value(QStringLiteral("photosUrl")).toStringList().size(), 2);
    EXPECT_EQ(newest.value(QStringLiteral("pdfsUrl")).toStringList().size(), 1);
    list->list()->setScrollOffset(0);
    save(QStringLiteral("09_feed_published_post"));
}

// A first sign-in in a fresh client prepares what start-up prepares for a
// signed-in account: the wide feed's side bar holds its campaign and the
// promoted courses are there at once; signing out drops them again.
TEST_F(DzImportedProjectShots, SignInPreparesTheAccountAsStartUpDoes)
{
    // The fixture's signInAs() is deliberately not used: it loads the courses and campaigns
    // itself, which would hide whether the login screen does so.
    if (cloud::auth()->currentUser())
        cloud::blockingWait(cloud::auth()->signOut());
    session().clear();
    // An empty start is what gives the later checks their meaning: whatever is there after the
    // login was brought by it.
    ASSERT_FALSE(session().sidebarAdAvailable());
    ASSERT_TRUE(session().priorityCourses().isEmpty() && session().excellenceCourses().isEmpty());

    auto* login = new LoginScreen(QStringLiteral("ar"));
    nav->push(login);
    settle();
    for (const auto& [field, text] : {std::pair{"emailField", "sara@example.dz"}, std::pair{"passwordField", "secret1"}}) {
        auto* edit = login->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    // Reaching the responsive layout marks the end of the sign-in. The checks that follow do not
    // poll, so campaigns and courses must already be there at that moment.
    ASSERT_TRUE(WaitFor([this] { return qobject_cast<ResponsiveLayout*>(nav->top()) != nullptr; }, 20000));
    EXPECT_TRUE(session().sidebarAdAvailable() && session().webBannerAdAvailable() && session().squareAdAvailable()) << "the fixture's campaigns";
    EXPECT_EQ(session().priorityCourses().size() + session().excellenceCourses().size(), 2) << "the two promoted courses";

    InfiniteScrollListViewDZ* list = nullptr;
    // The lookup is repeated on each poll because the list may not exist yet when the layout
    // appears; the pointer is kept through the reference capture for use below.
    ASSERT_TRUE(WaitFor([&] {
        list = window->findChild<InfiniteScrollListViewDZ*>();
        return list && !list->isLoading() && list->bodyShown();
    }, 20000));
    // The cast gives null both for a missing side bar and for one of another type, so the single
    // assertion covers both.
    auto* side = qobject_cast<AdContainerSideBARWeb*>(list->sideBar());
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(WaitFor([side] { return side->picture() != nullptr; })) << "the side bar shows its campaign";
    settle(6);
    testing_support::expectShows(window.get(), {QStringLiteral("عندك سؤال ؟ او ملف تريد مشاركته ؟")}, "first feed");
    save(QStringLiteral("02_first_sign_in_wide_feed"));

    // Goes through the app's own sign-out, not the bare cloud one used at the start of this test,
    // as the dropping of session data is what is being checked.
    cloud::blockingWait(AuthMethods().signOut());
    EXPECT_FALSE(session().sidebarAdAvailable() || session().webBannerAdAvailable() || session().squareAdAvailable());
    EXPECT_TRUE(session().priorityCourses().isEmpty() && session().excellenceCourses().isEmpty()) << "dropped at sign-out";
}

// Opens the feed as each account and taps the prompt: a refused account must not reach the
// composer, while a warned one must.
TEST_F(DzImportedProjectShots, ModeratedUsers)
{
    const struct {
        const char* email;
        bool refused;
        const char* shot;
    } cases[] = {
        {"banned@example.dz", true, "10_banned_refusal"},
        {"warned@example.dz", false, "11_warned_composer"},
    };
    for (const auto& c : cases) {
        // Names the account in any failure message, since both go through the same lines.
        SCOPED_TRACE(c.email);
        const QString uid = signInAs(QString::fromLatin1(c.email));
        FeedScreen* feed = openFeed(uid);
        ASSERT_TRUE(feed->list()->moderation().has_value());
        EXPECT_EQ(feed->list()->moderation()->refused(), c.refused);
        feed->list()->promptTapped();
        settle(6);
        // Compares two booleans so that one line serves both accounts: for the banned one no
        // composer is on top, so true equals true; for the warned one it is there, so false equals
        // false.
        EXPECT_EQ(topAs<PostScreen>() == nullptr, c.refused);
        save(QString::fromLatin1(c.shot));
        // The button is looked for and pressed only if found, since a case may show no such
        // dialog. It is closed before the screens are popped, so the next account starts from a
        // bare stack.
        if (QAbstractButton* ok = toolkit::dialogButton(feed, QStringLiteral("حسنًا")))
            ok->click();
        settle();
        while (nav->canPop())
            nav->pop();
        settle();
    }
}

// The video campaign's video is a file of the project: the slot shows it
// playing, muted, then unmuted after a press of its mute button.
TEST_F(DzImportedProjectShots, VideoAdMutedThenUnmuted)
{
    const QString videoPath = QStringLiteral("ads/ad-video.avi");
    // The 320 by 180 size comes back below, where the size reported by the video sink is compared
    // with it.
    cloud::blockingWait(cloud::storage()->ref(videoPath).putData(dz_testing::aviVideo({320, 180}, 20, 10)));
    const QString videoUrl =
        QUrl::fromLocalFile(project.path(QStringLiteral("storage/") + videoPath)).toString();
    cloud::ValueMap campaign = posts_test::readDocument(QStringLiteral("advertising/ad-video"));
    cloud::ValueList placements = campaign.value(QStringLiteral("Placement")).asList();
    ASSERT_EQ(placements.size(), 1);
    // The placement is taken out as a copy, changed and put back, and then the whole list is
    // written: an update replaces the field it names and leaves the campaign's other fields alone.
    // This comes before signInAs(), which initialises the ad manager, so the new address is there
    // to be found.
    cloud::ValueMap entry = placements.first().asMap();
    entry.insert(QStringLiteral("ImageURL"), videoUrl);
    placements[0] = cloud::Value(entry);
    cloud::blockingWait(cloud::firestore()
                            ->doc(QStringLiteral("advertising/ad-video"))
                            .update(cloud::ValueMap{{QStringLiteral("Placement"), cloud::Value(placements)}}));

    window->resize(480, 860);
    const QString sara = signInAs(QStringLiteral("sara@example.dz"));
    // Start-up preloads the video campaigns before the feed opens.
    cloud::blockingWait(session().adManager()->preloadAdsVideos());
    ASSERT_TRUE(session().videoAdAvailable()) << "the fixture's video campaign";
    FeedScreen* feed = openFeed(sara);
    InfiniteScrollListViewDZ* list = feed->list();
    DzVideoAd* ad = list->videoAd();
    ASSERT_NE(ad, nullptr);
    // Loading ends in success or failure alike, so the wait only shows that it is over; the next
    // line tells which, and names the address if it failed.
    ASSERT_TRUE(WaitFor([ad] { return !ad->isLoading(); }, 15000));
    ASSERT_TRUE(ad->isReady()) << "the player could not load " << videoUrl.toStdString();
    EXPECT_EQ(ad->videoUrl(), videoUrl);
    settle(6);

    const QString areaName = QStringLiteral("video-ad-container-") + ad->adId();
    ASSERT_TRUE(scrollToRow(list, [&](QWidget* row) { return row->findChild<QWidget*>(areaName) != nullptr; }));
    settle(6);
    // scrollToRow() reports only whether it found the row, so the area is looked up again among
    // the widgets in the viewport.
    auto* area = list->list()->viewport()->findChild<QWidget*>(areaName);
    ASSERT_NE(area, nullptr);
    // The area's rectangle is moved into viewport coordinates and clipped to what is visible.
    // Doubling the visible part avoids rounding: of 181 pixels, 91 visible pass (182 > 181), while
    // 90 do not (180 < 181).
    const QRect shown = QRect(area->mapTo(list->list()->viewport(), QPoint(0, 0)), area->size())
                            .intersected(list->list()->viewport()->rect());
    EXPECT_GT(shown.height() * 2, area->height()) << "more than half of the video shows";

    auto* media = ad->player()->findChild<QMediaPlayer*>();
    auto* view = area->findChild<QVideoWidget*>();
    auto* mute = area->findChild<QToolButton*>(QStringLiteral("videoAdMuteButton"));
    auto* plugin = ad->player()->findChild<VideoPlayer*>();
    ASSERT_TRUE(media && view && mute && plugin);
    EXPECT_TRUE(WaitFor([media] { return media->playbackState() == QMediaPlayer::PlayingState; }));
    // A playing state alone does not prove that a picture is drawn, so the test also waits for a
    // valid frame at the view's own sink, before any screen grab.
    const bool frameShown = WaitFor([view] { return view->videoSink()->videoFrame().isValid(); }, 10000);
    EXPECT_TRUE(frameShown) << "no frame reached the video view";
    EXPECT_EQ(view->videoSink()->videoSize(), QSize(320, 180));
    // Muting is held in three places, the ad, the player plugin and the button's property, and all
    // three must agree both before and after the press.
    EXPECT_TRUE(ad->isMuted());
    EXPECT_TRUE(plugin->isMuted());
    EXPECT_TRUE(mute->property("muted").toBool());
    saveFromScreen(QStringLiteral("12_video_ad_muted"));

    QTest::mouseClick(mute, Qt::LeftButton);
    settle();
    EXPECT_FALSE(ad->isMuted());
    EXPECT_FALSE(plugin->isMuted());
    EXPECT_FALSE(mute->property("muted").toBool());
    EXPECT_EQ(media->playbackState(), QMediaPlayer::PlayingState) << "unmuting keeps it playing";
    saveFromScreen(QStringLiteral("13_video_ad_unmuted"));
}
