/*
 * Checks the post card from the texts it chooses to what its buttons write in the store. The first
 * tests call static text functions and icon makers without the fixture; the others push a card
 * made from a post map and work its buttons, menu and photo pager. The map and the stored document
 * are separate: a card can show a post that was never stored, and that is how refused updates are
 * brought about. Store writes finish later than the tap, so tests wait for the document, a signal
 * or a message before they compare.
 */
#include "posts_support.h"
#include "wait_for.h"

#include "screens/comments/comment_screen.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "toolkit/dialogs.h"
#include "toolkit/network_image.h"
#include "toolkit/page_view.h"
#include "toolkit/zoomable_gallery.h"
#include "cloud/app.h"
#include "cloud/firestore/firestore.h"
#include "toolkit/snack_bar.h"
#include "utils/global_variables.h"
#include "utils/material_icons.h"
#include "widgets/follow_button.h"
#include "widgets/like_button.h"
#include "widgets/post_card.h"
#include "widgets/post_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using posts_test::PostSpec;
using posts_test::PostsFixture;

TEST(PostCardTexts, RoleLinesFollowThePostType)
{
    // A student's line is the speciality, a teacher's is the type followed by the subject, and an
    // institution's is the type itself. Other types give nullopt even with both values present.
    // nullopt means no line, which is not the same as an empty one. A teacher without a subject
    // keeps the space after the title.
    const struct {
        const char* type;
        const char* spec;
        const char* materialTeacher;   // nullptr: key missing
        std::optional<QString> expected;
    } cases[] = {
        {"طالب بكالوريا", "علوم تجريبية", nullptr, QStringLiteral("علوم تجريبية")},
        {"استاذ", "", "رياضيات", QStringLiteral("استاذ رياضيات")},
        {"استاذ", "", nullptr, QStringLiteral("استاذ ")},
        {"مؤسسة", "", nullptr, QStringLiteral("مؤسسة")},
        {"ولي أمر", "x", "y", std::nullopt},
        {"étudiant terminale", "x", "y", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        cloud::ValueMap post;
        post.insert(QStringLiteral("type"), QString::fromUtf8(c.type));
        post.insert(QStringLiteral("spec"), QString::fromUtf8(c.spec));
        // The key is left out altogether instead of being set to an empty text, so the missing-key
        // path is the one that runs.
        if (c.materialTeacher)
            post.insert(QStringLiteral("materialTeacher"), QString::fromUtf8(c.materialTeacher));
        EXPECT_EQ(PostCard::roleLine(post), c.expected);
    }
}

TEST(PostCardTexts, EditionsChooseTheLanguage)
{
    // DZ and MA share their Arabic words. EN has English for the report title and the delete row
    // only; its PDF entry and report row are expected in French.
    const struct {
        const char* code;
        const char* pdfEntry;
        const char* reportRow;
        const char* reportTitle;
        const char* deleteRow;
    } cases[] = {
        {"DZ", "ملفات PDF", "الابلاغ عن المنشور", "تم الابلاغ عن المنشور", "حذف المنشور"},
        {"MA", "ملفات PDF", "الابلاغ عن المنشور", "تم الابلاغ عن المنشور", "حذف المنشور"},
        {"FR", "fichiers PDF", "Signaler la publication", "La Publication a été signalée", "supprimer le post"},
        {"EN", "fichiers PDF", "Signaler la publication", "The post has been reported", "Delete Post"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const PostCard::Texts t = PostCard::textsFor(QString::fromLatin1(c.code));
        EXPECT_EQ(t.pdfEntry, QString::fromUtf8(c.pdfEntry));
        EXPECT_EQ(t.reportRow, QString::fromUtf8(c.reportRow));
        EXPECT_EQ(t.reportTitle, QString::fromUtf8(c.reportTitle));
        EXPECT_EQ(t.deleteRow, QString::fromUtf8(c.deleteRow));
    }
    // The two leading spaces belong to the expected text; trimming it would fail here.
    EXPECT_TRUE(PostCard::textsFor(QStringLiteral("MA")).reportText.startsWith(QStringLiteral("  ")));
}

class PostCardTest : public PostsFixture {
protected:
    // The card itself is pushed as a page, so a test that shows several has to pop each one, after
    // any menu that lies over it.
    PostCard* show(const cloud::ValueMap& post, QStringList following = {})
    {
        auto* card = new PostCard(post, viewer, QStringLiteral("MA"), following);
        nav->push(card);
        settle();
        return card;
    }
    static QString labelText(QWidget* root, const char* name)
    {
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
        // The marker keeps a label that is absent apart from one that is empty: comparing with
        // QString() passes only when the label exists.
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// Styles keep the sizes they paint of an icon in QPixmapCache under that
// icon's identity: an icon drawn anew for each widget leaves a new set of
// copies behind per widget, which is how a feed scrolled through a thousand
// posts filled the cache's 10 MB. The same request gives the same icon; any
// other request gives another one.
TEST(SharedIcons, SameRequestSameIconAnyDifferenceAnother)
{
    const QColor grey(0x61, 0x61, 0x61);
    // Apart from the rows asked twice and the last one, each row changes one part of the request:
    // glyph, colour or size. Rows without a size use the default, so 26 and 28 count as other
    // sizes only while the defaults differ from them. The last row shows that the two icon makers
    // do not share icons even for one glyph.
    const struct {
        const char* what;
        QIcon a;
        QIcon b;
        bool same;
    } cases[] = {
        {"post icon asked twice", post_icons::icon(post_icons::MoreVert, grey), post_icons::icon(post_icons::MoreVert, grey),
         true},
        {"post icon, other glyph", post_icons::icon(post_icons::MoreVert, grey),
         post_icons::icon(post_icons::Favorite, grey), false},
        {"post icon, other colour", post_icons::icon(post_icons::MoreVert, grey),
         post_icons::icon(post_icons::MoreVert, Qt::red), false},
        {"post icon, other size", post_icons::icon(post_icons::MoreVert, grey),
         post_icons::icon(post_icons::MoreVert, grey, 26), false},
        {"material icon asked twice", materialIcon(MaterialIcon::Home, grey), materialIcon(MaterialIcon::Home, grey), true},
        {"material icon, other icon", materialIcon(MaterialIcon::Home, grey), materialIcon(MaterialIcon::Book, grey),
         false},
        {"material icon, other colour", materialIcon(MaterialIcon::Home, grey), materialIcon(MaterialIcon::Home, Qt::red),
         false},
        {"material icon, other size", materialIcon(MaterialIcon::Home, grey), materialIcon(MaterialIcon::Home, grey, 28),
         false},
        {"material and post icon of one glyph", materialIcon(MaterialIcon::Notifications, grey),
         post_icons::icon(post_icons::Notifications, grey), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two null icons have the same cache key and would pass as one shared icon.
        ASSERT_FALSE(c.a.isNull());
        EXPECT_EQ(c.a.cacheKey() == c.b.cacheKey(), c.same);
    }
}

TEST_F(PostCardTest, CardsShareTheirButtonIcons)
{
    cloud::ValueMap post = posts_test::postMap(PostSpec{});
    // Collects the keys in child order. Two cards built from the same post have their buttons in
    // the same order, so the lists can be compared entry by entry.
    const auto iconKeys = [](PostCard* card) {
        QList<qint64> keys;
        for (QToolButton* button : card->findChildren<QToolButton*>())
            if (!button->icon().isNull())
                keys << button->icon().cacheKey();
        return keys;
    };
    const QList<qint64> first = iconKeys(show(post));
    const QList<qint64> second = iconKeys(show(post));
    // Without a lower limit, two cards with no icons at all would compare as equal.
    EXPECT_GE(first.size(), 4) << "menu, comment, like and save";
    EXPECT_EQ(first, second);
}

TEST_F(PostCardTest, AMapLackingKeysDrawsEmptyValues)
{
    cloud::ValueMap post;
    post.insert(QStringLiteral("uid"), QStringLiteral("author-1"));
    post.insert(QStringLiteral("postId"), QStringLiteral("p1"));
    post.insert(QStringLiteral("type"), QStringLiteral("طالب بكالوريا"));
    PostCard* card = show(post);
    EXPECT_EQ(card->commentCount(), 0);
    EXPECT_EQ(card->likeCount(), 0);
    // Parts without data are not built at all, so their accessors give null instead of a hidden
    // widget.
    EXPECT_EQ(card->pdfEntry(), nullptr);
    EXPECT_EQ(card->pager(), nullptr);
    EXPECT_EQ(card->photoLabel(), nullptr);
    EXPECT_EQ(labelText(card, "username"), QString());
    EXPECT_EQ(labelText(card, "roleLine"), QString()) << "a missing speciality is an empty line, not \"null\"";
    EXPECT_EQ(card->findChild<QWidget*>("postText"), nullptr);
    // No picture and no avatar setting: the avatar shipped with the program shows.
    auto* avatar = card->findChild<toolkit::NetworkImage*>(QStringLiteral("avatar"));
    ASSERT_NE(avatar, nullptr);
    // Waits for loading to end either way and checks the outcome separately, so a failed load is
    // reported with its address and not as a timeout.
    ASSERT_TRUE(WaitFor([avatar] { return avatar->state() != toolkit::NetworkImage::State::Loading; }));
    EXPECT_EQ(avatar->state(), toolkit::NetworkImage::State::Loaded) << avatar->address().toStdString();
}

TEST_F(PostCardTest, PagerCountsPhotosAndOpensTheViewerOnTheShownOne)
{
    PostSpec spec;
    spec.id = QStringLiteral("p1");
    // The files need not exist: the label and the pager count addresses, not loaded pictures.
    for (int i = 1; i <= 4; ++i)
        spec.photos << QStringLiteral("file:///nowhere/%1.jpg").arg(i);
    spec.pdfs = {QStringLiteral("https://files.example/a.pdf"), QStringLiteral("https://files.example/b.pdf")};
    PostCard* card = show(posts_test::postMap(spec));
    EXPECT_EQ(card->photoLabel()->text(), QStringLiteral("Photo 1 / 4"));
    // Without an animation the new page is in place at once for the label check and the click.
    card->pager()->setAnimationDuration(0);
    // Indexes start at 0 and the texts at 1, so index 2 reads as photo 3 of 4.
    card->pager()->setCurrentIndex(2, false);
    EXPECT_EQ(card->photoLabel()->text(), QStringLiteral("Photo 3 / 4"));
    settle();
    QTest::mouseClick(card->pager()->page(2), Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    // Hides the fixture's viewer, the user's id, for the rest of this test.
    auto* viewer = topAs<PostPhotoViewer>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->currentImageIndex(), 2);
    EXPECT_EQ(viewer->appBar()->title(), QStringLiteral("Image 3/4"));
    viewer->gallery()->setCurrentIndex(3, false);
    EXPECT_EQ(viewer->appBar()->title(), QStringLiteral("Image 4/4"));
    nav->pop();
    settle();

    // The comment count opens the comments; the PDF entry lists the files.
    card->findChild<QToolButton*>("commentCount")->click();
    settle();
    ASSERT_NE(topAs<CommentScreen>(), nullptr);
    EXPECT_EQ(topAs<CommentScreen>()->appBar()->title(), QStringLiteral("تعليقات"));
    nav->pop();
    settle();
    static_cast<QToolButton*>(card->pdfEntry())->click();
    settle();
    // Searched from the top page, because the file list opens over the card and is not a part of
    // it.
    const QList<QToolButton*> rows = nav->top()->findChildren<QToolButton*>("pdfRow");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->text(), QStringLiteral("PDF 2"));
}

TEST_F(PostCardTest, LikeUnlikeLikeStoresWhatTheButtonShows)
{
    delays::ManualScheduler clock;
    PostSpec spec;
    spec.id = QStringLiteral("p1");
    // Someone else's like is there from the start, so an unlike that cleared the whole list would
    // be noticed.
    spec.likes = {QStringLiteral("someone")};
    posts_test::storePost(spec);
    PostCard* card = show(posts_test::postMap(spec));
    QSignalSpy changed(card, &PostCard::postChanged);
    auto storedLikes = [] {
        return posts_test::readDocument(QStringLiteral("posts/p1")).value(QStringLiteral("likes")).toStringList();
    };
    // The count starts at 1 and goes 2, 1, 2. The third tap checks that a like after an unlike is
    // stored again and that the user's id is in the list just once.
    const struct {
        int count;
        QStringList stored;
    } steps[] = {
        {2, {QStringLiteral("someone"), viewer}},
        {1, {QStringLiteral("someone")}},
        {2, {QStringLiteral("someone"), viewer}},
    };
    for (const auto& s : steps) {
        card->likeButton()->tap();
        clock.advance(150);
        EXPECT_EQ(card->likeCount(), s.count);
        // The count on the card is checked straight away, but the document is waited for, since
        // the write ends later.
        EXPECT_TRUE(WaitFor([&] { return storedLikes() == s.stored; })) << storedLikes().join(',').toStdString();
        // The last signal carries the whole post map, so its likes have to match the document
        // after each step.
        EXPECT_EQ(changed.last().first().value<cloud::ValueMap>().value(QStringLiteral("likes")).toStringList(),
                  s.stored)
            << "the card's map follows, for a list that builds the card again";
    }
}

TEST_F(PostCardTest, ALikeOrSaveTheStoreRefusesIsTakenBack)
{
    delays::ManualScheduler clock;
    PostSpec spec;
    spec.id = QStringLiteral("missing");   // never stored: the update fails
    PostCard* card = show(posts_test::postMap(spec));
    QSignalSpy changed(card, &PostCard::postChanged);
    card->likeButton()->tap();
    card->saveButton()->tap();
    clock.advance(200);
    // Each button sends two changes, one when the tap takes effect and one when the refused write
    // is taken back: 2 for the like and 2 for the save. Checking before the fourth would catch a
    // state halfway.
    ASSERT_TRUE(WaitFor([&] { return changed.count() == 4; }));
    EXPECT_EQ(card->likeCount(), 0);
    EXPECT_EQ(card->saveCount(), 0);
    EXPECT_FALSE(card->likeButton()->isLiked());
    EXPECT_FALSE(card->saveButton()->isSaved());
    // The map has to be set back as well as the buttons, or a card built from it later would show
    // the refused like.
    EXPECT_TRUE(card->post().value(QStringLiteral("likes")).toStringList().isEmpty());
    EXPECT_EQ(card->findChild<QLabel*>("likeCount")->text(), QStringLiteral("0"));
}

TEST_F(PostCardTest, FollowButtonOnlyOnOtherPeoplesPostsNotYetFollowed)
{
    // Ownership decides the menu row, delete for one's own post and report for others. The follow
    // button needs both another author and one not yet followed.
    const struct {
        const char* name;
        bool own;
        bool followed;
        bool button;
        const char* menuRow;
    } cases[] = {
        {"someone else's", false, false, true, "reportRow"},
        {"followed author", false, true, false, "reportRow"},
        {"own post", true, false, false, "deleteRow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PostSpec spec;
        spec.id = QStringLiteral("p");
        spec.uid = c.own ? viewer : QStringLiteral("author-1");
        PostCard* card = show(posts_test::postMap(spec), c.followed ? QStringList{spec.uid} : QStringList{});
        EXPECT_EQ(card->followButton() != nullptr, c.button);
        card->openMenu();
        settle();
        EXPECT_NE(nav->top()->findChild<QToolButton*>(QString::fromLatin1(c.menuRow)), nullptr);
        // Two pages are open, so the first pop closes the menu and the second the card.
        nav->pop();
        nav->pop();
        settle();
    }
}

TEST_F(PostCardTest, DeleteLeavesTheListOrSaysWhy)
{
    PostSpec spec;
    spec.id = QStringLiteral("p1");
    spec.uid = viewer;
    posts_test::storePost(spec);
    cloud::ValueMap comment;
    comment.insert(QStringLiteral("text"), QStringLiteral("hi"));
    // A comment and a reply below it are stored so that the end of the test can tell a full delete
    // from one that removes only the post document.
    cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("posts/p1/comments/c1")).set(comment));
    cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("posts/p1/comments/c1/replies/r1")).set(comment));

    // The order matters: the second case finds no post because the first has deleted it. In the
    // third, the slash in the id gives the path posts/bad/id three segments, while a Firestore
    // document path has an even number, so the store fails instead of finding nothing.
    const struct {
        const char* name;
        const char* id;
        bool removed;
        QStringList snack;   // empty: the store's own failure text, whatever it is
    } cases[] = {
        {"stored post", "p1", true, {}},
        {"already gone", "p1", false, {QStringLiteral("Post not found")}},
        {"store failure", "bad/id", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A message from the case before would end the wait below at once.
        toolkit::clearSnackBarHistory();
        // A copy, so that spec keeps its id for the other cases. The author stays the viewer,
        // which is what puts the delete row in the menu.
        PostSpec shown = spec;
        shown.id = QString::fromLatin1(c.id);
        PostCard* card = show(posts_test::postMap(shown));
        // Made before the row is clicked, so the signal cannot be missed.
        QSignalSpy removed(card, &PostCard::removed);
        card->openMenu();
        settle();
        auto* row = nav->top()->findChild<QToolButton*>("deleteRow");
        ASSERT_NE(row, nullptr);
        row->click();
        settle();
        EXPECT_EQ(nav->top(), card) << "the menu closes at once";
        if (c.removed) {
            ASSERT_TRUE(WaitFor([&] { return removed.count() == 1; }));
        } else {
            ASSERT_TRUE(WaitFor([&] { return !toolkit::snackBarHistory().isEmpty(); }));
            EXPECT_EQ(removed.count(), 0);
        }
        // For the stored post the expected list is empty, so a successful delete must also show no
        // message.
        if (c.removed || !c.snack.isEmpty()) {
            EXPECT_EQ(toolkit::snackBarHistory(), c.snack);
        } else {
            ASSERT_EQ(toolkit::snackBarHistory().size(), 1);
            // A store failure has to be told apart from a post that is gone; beyond that its
            // wording is left open.
            EXPECT_NE(toolkit::snackBarHistory().first(), QStringLiteral("Post not found"));
            EXPECT_FALSE(toolkit::snackBarHistory().first().isEmpty());
        }
        // The card does not leave by itself: it only signals the removal, and its page is closed
        // here.
        nav->pop();
        settle();
    }
    EXPECT_FALSE(posts_test::documentExists(QStringLiteral("posts/p1")));
    EXPECT_FALSE(posts_test::documentExists(QStringLiteral("posts/p1/comments/c1"))) << "comments go with the post";
    EXPECT_FALSE(posts_test::documentExists(QStringLiteral("posts/p1/comments/c1/replies/r1")));
}

TEST_F(PostCardTest, ReportMarksThePostAndConfirmsOverTheMenu)
{
    PostSpec spec;
    spec.id = QStringLiteral("p1");
    posts_test::storePost(spec);
    PostCard* card = show(posts_test::postMap(spec));
    card->openMenu();
    settle();
    QWidget* menu = nav->top();
    menu->findChild<QToolButton*>("reportRow")->click();
    // The confirmation opens as a page of its own, so a changed top page means that it has come
    // up.
    ASSERT_TRUE(WaitFor([&] { return nav->top() != menu; }));
    // Read without waiting: the mark has to be in the store by the time the confirmation shows.
    EXPECT_TRUE(posts_test::readDocument(QStringLiteral("posts/p1")).value(QStringLiteral("reported")).toBool());
    QPushButton* ok = toolkit::dialogButton(card, QStringLiteral("حسنا"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    settle();
    EXPECT_EQ(nav->top(), menu) << "the menu stays under the confirmation";
}
