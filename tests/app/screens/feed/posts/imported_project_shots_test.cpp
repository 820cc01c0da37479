// The Moroccan and French pages on a project loaded by the back office from
// fixtures/ma_fr_project.json, signed in as its accounts, driven through the
// real screens: pictures for a person to look at, written only when
// VELNOR_SHOTS_DIR names a folder (skipped otherwise). What can be checked on
// the way (the published post after a pull, likes kept over a restart, the
// notification's post) is checked. The fixture's @STORAGE@ stands for the
// project's file-store folder as a file address; the test puts the pictures
// and the PDF file there before the import.
#include "imported_project_shots.h"
#include "posts_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/storage/storage.h"
#include "screens/feed/edition_feed_screen.h"
#include "screens/feed/feed_screen_fr.h"
#include "screens/feed/feed_screen_ma.h"
#include "screens/feed/infinite_scroll_list_view.h"
#include "screens/feed/post_screen_ma.h"
#include "screens/notifications/notification_list.h"
#include "screens/notifications/notification_list_view.h"
#include "screens/notifications/notification_widget.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "screens/profile/my_posts_page.h"
#include "screens/profile/post_screen.h"
#include "screens/profile/saved_post_screen.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_picker.h"
#include "toolkit/fonts.h"
#include "toolkit/image_loader.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/zoomable_gallery.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "resources/session_data.h"
#include "utils/session.h"
#include "widgets/like_button.h"
#include "widgets/post_card.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPdfView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include "test_paths.h"

namespace {

QByteArray pictureBytes(const QColor& colour, const QString& caption)
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(toolkit::rubikFont(56, QFont::Bold));
    p.drawText(image.rect(), Qt::AlignCenter, caption);
    // Painting must be finished before the image is encoded.
    p.end();
    return testing_support::pngBytes(image);
}

QByteArray pdfBytes(const QString& title, int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // Starting the painter already opens the first page, so newPage is called only from the
        // second one on: three pages take two calls.
        if (i)
            writer.newPage();
        p.setFont(QFont(QStringLiteral("Sans"), 24));
        p.drawText(600, 1200, QStringLiteral("%1, page %2").arg(title).arg(i + 1));
        p.setFont(QFont(QStringLiteral("Sans"), 12));
        // The writer's default is 1200 units per inch, so lines are a third of an inch apart,
        // running from 2000 down to 9600.
        for (int line = 0; line < 20; ++line)
            p.drawText(600, 2000 + line * 400, QStringLiteral("%1. Exercice corrigé, question %2").arg(line + 1).arg(i + 1));
    }
    // Ending the painter writes the closing part of the PDF. Bytes returned before this would be
    // an incomplete document.
    p.end();
    return bytes;
}

void wheelUp(QWidget* target)
{
    // A positive delta of 120 is one wheel notch upwards. The event lives on the stack, which
    // sendEvent allows because it delivers at once; postEvent would take ownership of it.
    QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

PostCard* cardOf(QWidget* page, const QString& postId)
{
    // Finds only cards that exist as widgets at this moment. A post whose row has not been laid
    // out gives null, so callers run layoutNow on a feed's list first.
    for (PostCard* card : page->findChildren<PostCard*>())
        if (card->postId() == postId)
            return card;
    return nullptr;
}

class ImportedProjectShots : public testing_support::ImportedProjectFixture {
protected:
    void SetUp() override
    {
        ImportedProjectFixture::SetUp();

        // The files the fixture's posts point at, then the fixture itself.
        const auto storage = cloud::storage();
        // Each upload is waited for, so the file is in the store before the project that refers to
        // it is loaded.
        cloud::blockingWait(storage->ref(QStringLiteral("posts/fixture/photo1.png"))
                                .putData(pictureBytes(QColor(0x3F, 0x51, 0xB5), QStringLiteral("الصورة 1"))));
        cloud::blockingWait(storage->ref(QStringLiteral("posts/fixture/photo2.png"))
                                .putData(pictureBytes(QColor(0xE9, 0x1E, 0x63), QStringLiteral("Photo 2"))));
        cloud::blockingWait(storage->ref(QStringLiteral("posts/fixture/photo3.png"))
                                .putData(pictureBytes(QColor(0x00, 0x96, 0x88), QStringLiteral("Photo 3"))));
        cloud::blockingWait(storage->ref(QStringLiteral("posts/fixture/notes.pdf"))
                                .putData(pdfBytes(QStringLiteral("Résumé de mathématiques"), 3)));
        // A fatal failure inside loadProject only leaves that function; this macro makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(loadProject(VELNOR_POSTS_FIXTURES "/ma_fr_project.json"));

        // What the user picks in the composers.
        writePicks(pictureBytes(QColor(0x67, 0x3A, 0xB7), QStringLiteral("Nouvelle photo %1").arg(1)),
                   pictureBytes(QColor(0xFF, 0x98, 0x00), QStringLiteral("Nouvelle photo %1").arg(2)),
                   pdfBytes(QStringLiteral("Fiche de physique"), 2));
    }
    void TearDown() override
    {
        // The session object is shared, so its user is cleared to keep the next test from starting
        // with it.
        session().clear();
        AppFixture::TearDown();
    }

    // A window like the fixture's, for a program started again.
    void openWindow()
    {
        // Replacing the window also destroys the previous one with its children. The navigator is
        // such a child, so nav must be set again whenever the window changes.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new toolkit::Navigator(window.get());
        layout->addWidget(nav);
        window->resize(1280, 720);
        window->show();
    }
    static void waitForPosts(EditionFeedScreen* feed)
    {
        // Being idle is not enough, as a list that found nothing is idle too; callers want posts
        // to read. A timeout is recorded as a failure but does not stop the calling test.
        EXPECT_TRUE(WaitFor([feed] { return !feed->list()->isLoading() && !feed->list()->posts().isEmpty(); }));
    }
    static QStringList ids(const InfiniteScrollListView* list)
    {
        QStringList out;
        for (const cloud::ValueMap& p : list->posts())
            out << postText(p, QStringLiteral("postId"));
        return out;
    }
};

} // namespace

TEST_F(ImportedProjectShots, MoroccanPages)
{
    const QString uid = signInAs(QStringLiteral("amina@example.ma"));
    ASSERT_EQ(uid, QStringLiteral("ma-amina"));

    // Name, type and year come from the session, so signing in has to come first.
    auto* feed = new FeedScreenMA(QStringLiteral("MA"), uid, session().username(), session().type(), session().year());
    nav->push(feed);
    waitForPosts(feed);
    EXPECT_EQ(ids(feed->list()).first(), QStringLiteral("ma-1")) << "the Moroccan posts only, newest first";
    save(QStringLiteral("01_feed_ma_wide"));
    window->resize(480, 860);
    save(QStringLiteral("02_feed_ma_narrow"));
    window->resize(1280, 720);
    settle();

    // Publishing two pictures and a PDF, then the post after a pull.
    feed->addButton()->click();
    settle();
    auto* composer = topAs<PostScreenMA>();
    ASSERT_NE(composer, nullptr);
    ASSERT_NO_FATAL_FAILURE(publishWithPicks(composer,
                                             QStringLiteral("ملخص الفيزياء: الموجات الميكانيكية مع تمارين محلولة"),
                                             QStringLiteral("03_composer_ma_filled"),
                                             QStringLiteral("04_composer_ma_published")));
    // Publishing must return to the very same feed object, because the pointer is used again
    // below.
    ASSERT_EQ(nav->top(), feed);

    QSignalSpy pages(feed->list(), &InfiniteScrollListView::pageFinished);
    // Sends up to four upward notches and stops as soon as a page has finished. The spy is
    // attached before the first notch so that an early signal is counted.
    for (int i = 0; i < 4 && pages.isEmpty(); ++i)
        wheelUp(feed->list()->list()->viewport());
    ASSERT_TRUE(WaitFor([&] { return pages.count() >= 1 && !feed->list()->isLoading(); }));
    const cloud::ValueMap newest = feed->list()->posts().first();
    EXPECT_EQ(postText(newest, QStringLiteral("uid")), uid) << "the new post heads the list after the pull";
    // Two pictures and one PDF match what SetUp wrote as the user's picks.
    EXPECT_EQ(newest.value(QStringLiteral("photosUrl")).toStringList().size(), 2);
    EXPECT_EQ(newest.value(QStringLiteral("pdfsUrl")).toStringList().size(), 1);
    save(QStringLiteral("05_feed_ma_after_pull"));

    // A like, then the program closed and opened again on the same project.
    feed->list()->list()->layoutNow();
    PostCard* liked = cardOf(feed, QStringLiteral("ma-1"));
    ASSERT_NE(liked, nullptr);
    liked->likeButton()->tap();
    // Waits for the like to reach the stored document, not just the button. The program is taken
    // down next, and the check after the restart means something only if the like was stored
    // before it.
    EXPECT_TRUE(WaitFor([&] {
        return posts_test::readDocument(QStringLiteral("posts/ma-1"))
            .value(QStringLiteral("likes"))
            .toStringList()
            .contains(uid);
    }));
    // Takes the program down from the outside in: the window with its pages, then the application
    // object, then the default cloud app. The feed and the liked card die with the window, so both
    // pointers must be set again before they are used.
    window.reset();
    nav = nullptr;
    settle(6);
    app.reset();
    cloud::resetDefaultApp();
    // Built on the same project, so stored data and the sign-in carry over while the objects in
    // memory are new.
    app = project.makeDefaultApp();
    ASSERT_TRUE(cloud::auth()->currentUser().has_value()) << "the session is kept over the restart";
    // Empties the session so that nothing from before the restart remains, then refills it from
    // the store. The fetch must finish before the new feed takes the user's name, type and year.
    session().clear();
    cloud::blockingWait(fetchUserDATA());
    openWindow();
    feed = new FeedScreenMA(QStringLiteral("MA"), uid, session().username(), session().type(), session().year());
    nav->push(feed);
    waitForPosts(feed);
    feed->list()->list()->layoutNow();
    settle();
    liked = cardOf(feed, QStringLiteral("ma-1"));
    ASSERT_NE(liked, nullptr);
    EXPECT_TRUE(liked->likeButton()->isOn()) << "the like is kept";
    EXPECT_EQ(liked->likeCount(), 2);
    // Puts the liked post at the top of the picture: its index in the list gives the row, and the
    // row's top gives the scroll offset.
    feed->list()->list()->setScrollOffset(feed->list()->list()->rowTop(feed->list()->posts().indexOf(liked->post())));
    save(QStringLiteral("06_likes_after_restart"));

    // The PDF's pages and a zoomed picture.
    liked->openPdfList();
    save(QStringLiteral("07_card_pdf_list"));
    nav->pop();
    settle();
    // value(0) gives an empty string when the post has no PDF, where first() would require an
    // entry.
    const QString pdfLink = liked->post().value(QStringLiteral("pdfsUrl")).toStringList().value(0);
    auto* pdf = new PDFViewerScreen(pdfLink);
    // Attached before the push, so a signal sent while the page opens is counted too.
    QSignalSpy ready(pdf, &PDFViewerScreen::loadingFinished);
    nav->push(pdf);
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }));
    EXPECT_TRUE(ready.first().first().toBool());
    save(QStringLiteral("08_pdf_pages"));
    // Where the first page meets the second.
    QScrollBar* scroll = pdf->view()->verticalScrollBar();
    // Maximum plus page step is the full height of the document, and a third of it is where page
    // one of three ends. Half a view less centres that border. With a height of 3000 and a view of
    // 600 this gives 1000 - 300 = 700, so 700 to 1300 is visible with the border in the middle.
    scroll->setValue((scroll->maximum() + scroll->pageStep()) / 3 - scroll->pageStep() / 2);
    save(QStringLiteral("08b_pdf_pages_turn"));
    nav->pop();
    // Removes the viewer's local file for this link once its page has been popped.
    QFile::remove(PDFViewerScreen::localPath(pdfLink));
    // Index 1 opens the second picture, the same one that is zoomed to its own maximum scale
    // below.
    liked->openImageFullScreen(liked->post().value(QStringLiteral("photosUrl")).toStringList(), 1);
    settle(6);
    auto* viewer = topAs<PostPhotoViewer>();
    ASSERT_NE(viewer, nullptr);
    ProcessEventsFor(300);
    viewer->gallery()->imageAt(1)->setScale(viewer->gallery()->imageAt(1)->maxScale());
    save(QStringLiteral("09_picture_zoomed"));
    nav->pop();
    settle();

    // The bell (narrow window) and its comment notification opening the post.
    window->resize(480, 860);
    settle(6);
    // The bell is reached through the app bar, so the test stops here if the narrow window did not
    // bring one.
    ASSERT_TRUE(feed->hasAppBar());
    feed->bellButton()->click();
    settle();
    auto* notifications = topAs<NotificationsScreen>();
    ASSERT_NE(notifications, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !notifications->list()->isLoading(); }));
    save(QStringLiteral("10_notifications"));
    const QList<NotificationWidget*> rows = notifications->list()->listView()->rows();
    ASSERT_EQ(rows.size(), 1);
    // The position is in the row's own coordinates, so the centre of its rect needs no mapping.
    QTest::mouseClick(rows.first(), Qt::LeftButton, Qt::NoModifier, rows.first()->rect().center());
    auto* opened = topAs<postcommentsscreen>();
    ASSERT_NE(opened, nullptr);
    // The click creates this page, so the spy can only be attached afterwards and misses any
    // earlier signal. Nothing that processes events may be put between the click and this line.
    QSignalSpy one(opened, &postcommentsscreen::loaded);
    ASSERT_TRUE(one.count() == 1 || WaitFor([&] { return one.count() == 1; }));
    EXPECT_NE(cardOf(opened, QStringLiteral("ma-2")), nullptr) << "the notification's post";
    save(QStringLiteral("11_notification_post"));
    // Two pages are on top of the feed, the post and the notifications, so it takes two pops to
    // return.
    nav->pop();
    nav->pop();
    settle();
    window->resize(1280, 720);

    // The saved and own-posts pages.
    auto* saved = new SavedPostScreen(QStringLiteral("MA"));
    QSignalSpy savedLoaded(saved, &SavedPostScreen::postsLoaded);
    nav->push(saved);
    ASSERT_TRUE(WaitFor([&] { return savedLoaded.count() == 1; }));
    save(QStringLiteral("12_saved_posts"));
    nav->pop();
    auto* mine = new MyPostsPage(uid, QStringLiteral("MA"));
    nav->push(mine);
    // Polls a state instead of counting signals, so no spy is needed and a result that has already
    // arrived still counts.
    ASSERT_TRUE(WaitFor([mine] { return mine->hasFirstResult(); }));
    save(QStringLiteral("13_own_posts"));
    nav->pop();
}

TEST_F(ImportedProjectShots, FrenchFeed)
{
    const QString uid = signInAs(QStringLiteral("lucas@example.fr"));
    auto* feed = new FeedScreenFR(QStringLiteral("FR"), uid, session().username(), session().type(), session().year());
    nav->push(feed);
    waitForPosts(feed);
    // Compares the whole list, so a missing post, a wrong order or a post from another edition
    // fails, not just a wrong first entry.
    EXPECT_EQ(ids(feed->list()), (QStringList{QStringLiteral("fr-1"), QStringLiteral("fr-2"), QStringLiteral("fr-3")}));
    save(QStringLiteral("14_feed_fr_wide"));
    window->resize(480, 860);
    save(QStringLiteral("15_feed_fr_narrow"));
}
