// The post pages as a user sees them, each checked for what it holds; their
// pictures are written for a person to look at when VELNOR_SHOTS_DIR names a folder.
#include "posts_support.h"
#include "screenshot_fixture.h"
#include "wait_for.h"

#include "screens/feed/feed_screen_fr.h"
#include "screens/feed/feed_screen_ma.h"
#include "screens/feed/infinite_scroll_list_view.h"
#include "screens/feed/post_screen_ma.h"
#include "screens/feed/search_posts_screen.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "screens/profile/my_posts_page.h"
#include "screens/profile/post_screen.h"
#include "screens/profile/saved_post_screen.h"
#include "toolkit/fonts.h"
#include "toolkit/image_loader.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/zoomable_gallery.h"
#include "utils/app_themes.h"
#include "widgets/post_card.h"
#include "widgets/post_card_list.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>

using posts_test::PostSpec;
using posts_test::PostsFixture;

namespace {

// Fills the store with three posts, backed by real picture and PDF files in the project folder, so
// that each page visited by the test has something to show. Two posts are Moroccan and one is
// French, and the feed checks count on exactly that split.
class PostShots : public testing_support::ScreenshotFixture<PostsFixture> {
protected:
    void SetUp() override
    {
        // Sets up the project folder and the viewer, both of which are used below.
        ScreenshotFixture::SetUp();
        // The pictures are loaded through file URLs inside this folder, so it is registered before
        // any page is opened.
        toolkit::ImageLoader::instance().addAllowedRoot(QDir(project.dir()).absolutePath());
        // QImage::save and QPdfWriter do not create missing folders.
        QDir().mkpath(project.path(QStringLiteral("pics")));
        const QColor colours[] = {QColor(0x3F, 0x51, 0xB5), QColor(0xE9, 0x1E, 0x63), QColor(0x00, 0x96, 0x88)};
        for (int i = 0; i < 3; ++i) {
            QImage image(800, 500, QImage::Format_RGB32);
            image.fill(colours[i]);
            QPainter p(&image);
            p.setPen(Qt::white);
            p.setFont(toolkit::rubikFont(64, QFont::Bold));
            p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Photo %1").arg(i + 1));
            // Painting has to end before the image is saved; the painter is still alive at that
            // point.
            p.end();
            image.save(picture(i));
        }
        {
            // The enclosing block destroys the painter and then the writer, which completes the
            // file before any page opens it.
            QPdfWriter writer(project.path(QStringLiteral("pics/notes.pdf")));
            QPainter p(&writer);
            for (int i = 0; i < 2; ++i) {
                // A QPdfWriter starts on its first page, so a new one is asked for only before the
                // second text. This gives two pages.
                if (i)
                    writer.newPage();
                p.setFont(QFont(QStringLiteral("Sans"), 24));
                p.drawText(600, 1200, QStringLiteral("Résumé de cours, page %1").arg(i + 1));
            }
        }
        // Base time for the three posts: ma1 is at 12:00, fr1 five minutes earlier at 11:55 and
        // ma2 ten minutes earlier at 11:50.
        const QDateTime t(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        PostSpec a;
        a.id = QStringLiteral("ma1");
        // The viewer is the author of this post alone, which makes it the one expected on the own
        // posts page.
        a.uid = viewer;
        // The text checks look only for the words before the number, not for the number or the
        // link.
        a.description = QStringLiteral("مراجعة الرياضيات الليلة في الغرفة 1712345678901\nLien du cours : https://velnor.example/cours");
        a.photos = {pictureUrl(0), pictureUrl(1)};
        a.pdfs = {QUrl::fromLocalFile(project.path(QStringLiteral("pics/notes.pdf"))).toString()};
        a.save = {viewer};
        a.likes = {QStringLiteral("x"), QStringLiteral("y")};
        a.published = t;
        posts_test::storePost(a);
        PostSpec b;
        b.id = QStringLiteral("ma2");
        b.description = QStringLiteral("Math : qui a les corrigés du bac 2025 ?");
        b.photos = {pictureUrl(2)};
        // Both Moroccan posts carry the viewer in their save list, and the saved posts page is
        // expected to show both.
        b.save = {viewer};
        b.published = t.addSecs(-600);
        posts_test::storePost(b);
        PostSpec c;
        c.id = QStringLiteral("fr1");
        // Keeps this post out of the Moroccan feed, where the test waits for exactly two posts,
        // and makes it the single one in the French feed.
        c.country = QStringLiteral("FR");
        c.description = QStringLiteral("Mathématiques : fiche de révision <b>probabilités</b>");
        c.published = t.addSecs(-300);
        posts_test::storePost(c);
    }
    QString picture(int i) const { return project.path(QStringLiteral("pics/%1.png").arg(i)); }
    QString pictureUrl(int i) const { return QUrl::fromLocalFile(picture(i)).toString(); }

    // Checks that the window shows each of `texts`, then writes its picture.
    void save(const QString& name, const QStringList& texts)
    {
        // Lets layout and pending events finish first, so the text check and the picture see the
        // same settled page. An empty `texts` names nothing to look for, as with the zoomed photo
        // and the PDF page.
        settle(6);
        ProcessEventsFor(300);
        testing_support::expectShows(window.get(), texts, qPrintable(name));
        grabInto(window.get(), name);
    }
};

} // namespace

// Walks through the pages one after another in a single window. Each page but the last is popped
// before the next is pushed, and the window goes back to 1280x720 after the narrow pictures, so a
// step added here should leave both as it found them.
TEST_F(PostShots, PostPages)
{
    // Feeds, wide and narrow.
    auto* feed = new FeedScreenMA(QStringLiteral("MA"), viewer, QStringLiteral("me"), QStringLiteral("طالب ثانية باك"), 12);
    nav->push(feed);
    // Posts arrive asynchronously; the feed is ready once ma1 and ma2 are both in its list.
    ASSERT_TRUE(WaitFor([feed] { return feed->list()->posts().size() == 2; }));
    save(QStringLiteral("feed_ma_wide"), {QStringLiteral("مراجعة الرياضيات الليلة في الغرفة"), QStringLiteral("Math : qui a les corrigés du bac 2025 ?")});
    window->resize(480, 800);
    save(QStringLiteral("feed_ma_narrow"), {QStringLiteral("مراجعة الرياضيات الليلة في الغرفة")});
    // The list creates its cards lazily, so layout is forced after the resize to make sure there
    // is a card to find.
    feed->list()->list()->layoutNow();
    auto* card = feed->findChild<PostCard*>();
    ASSERT_NE(card, nullptr);
    card->openPdfList();
    save(QStringLiteral("card_pdf_list"), {QStringLiteral("ملفات PDF"), QStringLiteral("PDF 1")});
    // Closes the PDF list only. The feed stays on the stack, which keeps `card` valid for the next
    // call.
    nav->pop();
    // The index counts from 0, so 1 opens the second photo, the one that imageAt(1) reads below.
    card->openImageFullScreen({pictureUrl(0), pictureUrl(1)}, 1);
    settle(6);
    // Gives null when something other than the photo viewer is on top, and the assertion then
    // stops the test.
    auto* photos = qobject_cast<PostPhotoViewer*>(nav->top());
    ASSERT_NE(photos, nullptr);
    ProcessEventsFor(300);
    ASSERT_NE(photos->gallery()->imageAt(1), nullptr);
    photos->gallery()->imageAt(1)->setScale(photos->gallery()->imageAt(1)->maxScale() * 0.7);
    save(QStringLiteral("photo_viewer_zoomed"), {});
    // Checked after save() has let the page settle, so the zoom must still be in place by then.
    EXPECT_GT(photos->gallery()->imageAt(1)->scale(), photos->gallery()->imageAt(1)->minScale()) << "shown zoomed";
    // Two pops: the photo viewer, then the Moroccan feed below it.
    nav->pop();
    nav->pop();
    window->resize(1280, 720);

    auto* fr = new FeedScreenFR(QStringLiteral("FR"), viewer, QStringLiteral("moi"), QStringLiteral("étudiant terminale"), 12);
    nav->push(fr);
    ASSERT_TRUE(WaitFor([fr] { return fr->list()->posts().size() == 1; }));
    window->resize(480, 800);
    // Markup in a post is text.
    save(QStringLiteral("feed_fr_narrow"), {QStringLiteral("Mathématiques : fiche de révision <b>probabilités</b>")});
    nav->pop();
    window->resize(1280, 720);

    nav->push(new PostScreenMA(viewer, QStringLiteral("me"), QStringLiteral("طالب ثانية باك"), 12));
    save(QStringLiteral("composer_ma"), {QStringLiteral("انشاء منشور")});
    nav->pop();

    auto* saved = new SavedPostScreen(QStringLiteral("MA"));
    // The spy is connected before the push, so a signal sent while the page is being shown is
    // counted too.
    QSignalSpy loaded(saved, &SavedPostScreen::postsLoaded);
    nav->push(saved);
    ASSERT_TRUE(WaitFor([&] { return loaded.count() == 1; }));
    save(QStringLiteral("saved_posts"), {QStringLiteral("مراجعة الرياضيات الليلة في الغرفة"), QStringLiteral("Math : qui a les corrigés du bac 2025 ?")});
    nav->pop();

    auto* mine = new MyPostsPage(viewer, QStringLiteral("MA"));
    nav->push(mine);
    ASSERT_TRUE(WaitFor([mine] { return mine->hasFirstResult(); }));
    save(QStringLiteral("own_posts"), {QStringLiteral("مراجعة الرياضيات الليلة في الغرفة")});
    nav->pop();

    auto* search = new SearchPostsScreen(viewer, QStringLiteral("DZ"), {});
    nav->push(search);
    // Connected before the Return key is sent, so the count of 1 awaited below belongs to this
    // search.
    QSignalSpy found(search, &SearchPostsScreen::searchFinished);
    search->searchField()->setText(QStringLiteral("Math"));
    QTest::keyClick(search->searchField(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return found.count() == 1; }));
    save(QStringLiteral("search"), {QStringLiteral("Math : qui a les corrigés du bac 2025 ?")});
    nav->pop();

    auto* single = new postcommentsscreen(QStringLiteral("MA"), QStringLiteral("ma2"));
    QSignalSpy one(single, &postcommentsscreen::loaded);
    nav->push(single);
    ASSERT_TRUE(WaitFor([&] { return one.count() == 1; }));
    save(QStringLiteral("single_post"), {QStringLiteral("Math : qui a les corrigés du bac 2025 ?")});
    nav->pop();

    auto* pdf = new PDFViewerScreen(QUrl::fromLocalFile(project.path(QStringLiteral("pics/notes.pdf"))).toString());
    QSignalSpy ready(pdf, &PDFViewerScreen::loadingFinished);
    nav->push(pdf);
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }));
    save(QStringLiteral("pdf_viewer"), {});
    // Removes the file at the path the viewer uses for this URL, so that a run leaves no copy
    // behind.
    QFile::remove(PDFViewerScreen::localPath(QUrl::fromLocalFile(project.path(QStringLiteral("pics/notes.pdf"))).toString()));
}
