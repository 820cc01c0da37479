/*
 * Drives the comment screen through its own widgets against a real store connection: a test writes
 * documents, opens the screen, clicks, and then checks either the tiles or the stored documents.
 * The fixture signs a user in and writes post p1, which has to exist before a comment can be
 * posted under it. Changes travel from the screen to the store and back as updates, so results are
 * awaited with WaitFor and not read straight after a click. The cases cover edition texts, tile
 * content, paging of replies, sending, likes and the side on which Arabic tiles start.
 */
#include "screens/comments/comment_screen.h"

#include "app_fixture.h"
#include "store_gate.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "screens/pdf/pdf_viewer_screen2.h"
#include "screens/rooms/chat_image_viewer.h"
#include "toolkit/network_image.h"
#include "ink_span.h"
#include "screenshot_fixture.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

class CommentScreenTest : public testing_support::AppFixture {
protected:
    // The base set-up runs first because signing in and writing documents rely on it. The
    // signed-in user is also the author of p1, and the uid is kept in `me` so that tests can look
    // for it in the likes lists.
    void SetUp() override
    {
        AppFixture::SetUp();
        me = signIn("amina@example.com");
        session().setUsername(QStringLiteral("Amina"));
        setDoc("posts/p1", {{"postId", "p1"}, {"uid", me}, {"numComment", 0}});
    }

    // Blocks until the write has finished, so a screen opened on the next line finds the document.
    // Failures surface as exceptions and end the test.
    void setDoc(const QString& path, cloud::ValueMap data)
    {
        cloud::blockingWait(cloud::firestore()->doc(path).set(std::move(data)));
    }
    // Builds a complete message document whose date lies `second` seconds after a fixed instant,
    // so tests choose the display order by number: second 2 gives 1700000002000 ms.
    cloud::ValueMap message(const QString& id, const QString& name, qint64 second, cloud::ValueMap extra = {})
    {
        cloud::ValueMap m{{"profilePic", ""},
                          {"name", name},
                          {"uid", QString("u-" + name)},
                          {"text", QString("text of " + id)},
                          {"commentId", id},
                          {"datePublished", cloud::Timestamp::fromMillis(1700000000000 + second * 1000)},
                          {"photoUrls", cloud::ValueList{}},
                          {"pdfUrls", cloud::ValueList{}},
                          {"postId", "p1"},
                          {"likes", cloud::ValueList{}}};
        // The extras go in last so that they replace the defaults of the same key; {"text", ""}
        // turns "text of pics" into an empty text.
        for (const auto& [key, value] : extra)
            m.insert(key, value);
        return m;
    }
    // Returns once the comments are loaded. The reply counts can come later, which is why tests
    // that need the replies button wait for it separately.
    CommentScreen* open(const QString& edition = QStringLiteral("MA"))
    {
        auto* screen = new CommentScreen("p1", edition);
        nav->push(screen);
        EXPECT_TRUE(WaitFor([&] { return screen->threadLoaded(); }));
        settle();
        return screen;
    }
    // Gives null when no tile with that id is shown. Each call searches the current tiles, so a
    // condition that waits for a store update can call it again and need not hold on to an earlier
    // tile.
    CommentTile* tile(CommentScreen* screen, const QString& id)
    {
        for (CommentTile* t : screen->commentTiles())
            if (t->commentId() == id)
                return t;
        return nullptr;
    }
    // Ids in the order the tiles stand on screen, which the tests take as newest first.
    QStringList replyIds(CommentTile* t)
    {
        QStringList ids;
        for (CommentTile* r : t->replyTiles())
            ids << r->commentId();
        return ids;
    }
    // An empty text stands for "no button", so one comparison covers both the wording and the
    // button's absence.
    QString more(CommentTile* t) { return t->moreRepliesButton() ? t->moreRepliesButton()->text() : QString(); }

    QString me;
};

TEST_F(CommentScreenTest, TextsFollowTheEdition)
{
    struct Case {
        QString edition, title, banner, hint, likes, reply, more;
    };
    // DZ and MA expect the same Arabic texts. Each count is 1 because the thread holds one comment
    // with one like and one reply; the French and English wording is not adapted to the singular
    // ("1 likes").
    const Case cases[] = {
        {"DZ", "تعليقات", "الرد على Karim", "أضف تعليقاً...", "1 إعجاب", "رد", "عرض المزيد من الردود (1)"},
        {"MA", "تعليقات", "الرد على Karim", "أضف تعليقاً...", "1 إعجاب", "رد", "عرض المزيد من الردود (1)"},
        {"FR", "Commentaires", "Réponse à Karim", "Ajouter un commentaire...", "1 mentions J\u2019aime", "Répondre",
         "Voir plus de réponses (1)"},
        {"EN", "Comments", "Replying to Karim", "Add a comment...", "1 likes", "Reply", "See more replies (1)"},
    };
    setDoc("posts/p1/comments/c1", message("c1", "Karim", 1, {{"likes", QStringList{"x"}}}));
    setDoc("posts/p1/comments/c1/replies/r1", message("r1", "Lina", 2));
    for (const Case& c : cases) {
        CommentScreen* screen = open(c.edition);
        CommentTile* t = tile(screen, "c1");
        ASSERT_NE(t, nullptr);
        // A loaded thread does not yet mean that the replies were counted, and the texts below
        // include that count.
        ASSERT_TRUE(WaitFor([&] { return t->moreRepliesButton() != nullptr; }));
        EXPECT_EQ(screen->appBar()->title(), c.title);
        EXPECT_EQ(screen->textField()->placeholderText(), c.hint);
        EXPECT_EQ(t->likeCount()->text(), c.likes);
        EXPECT_EQ(t->replyButton()->text(), c.reply);
        EXPECT_EQ(more(t), c.more);
        EXPECT_FALSE(screen->replyBanner()->isVisible());
        t->replyButton()->click();
        EXPECT_TRUE(screen->replyBanner()->isVisible());
        EXPECT_EQ(screen->replyBannerLabel()->text(), c.banner);
        // The banner contains a name taken from a document. Plain text keeps markup in such a name
        // from being interpreted.
        EXPECT_EQ(screen->replyBannerLabel()->textFormat(), Qt::PlainText);
        // Closing has to do two things: hide the banner and drop the reply target. A hidden banner
        // with a target still set would leave the screen in reply mode without showing it.
        screen->findChild<QToolButton*>("closeReplyBanner")->click();
        EXPECT_FALSE(screen->replyBanner()->isVisible());
        EXPECT_FALSE(screen->replyTarget().has_value());
        nav->pop();
        settle();
    }
}

TEST_F(CommentScreenTest, TilesShowWhatTheDocumentHolds)
{
    // Newest first; one with no text and two pictures; one with a PDF and missing keys.
    setDoc("posts/p1/comments/old", message("old", "Karim", 1));
    // An empty text combined with two pictures: the tile must leave the text label out altogether,
    // not show an empty one.
    setDoc("posts/p1/comments/pics",
           message("pics", "Lina", 2, {{"text", ""}, {"photoUrls", QStringList{"https://x.test/1.jpg", "https://x.test/2.jpg"}}}));
    // Lacks name, uid, text, likes and more, so the tile has to fall back to an empty name and
    // zero likes. The PDF address has an encoded space for the file name check below.
    setDoc("posts/p1/comments/bare", {{"commentId", "bare"}, {"datePublished", cloud::Timestamp::fromMillis(1700000003000)},
                                      {"pdfUrls", QStringList{"https://x.test/comments/pdfs/ab/cours%201.pdf"}}});
    CommentScreen* screen = open();
    QStringList order;
    for (CommentTile* t : screen->commentTiles())
        order << t->commentId();
    // The dates are 3, 2 and 1 seconds after the base instant, while the documents were written in
    // the opposite order, so the order has to come from the dates.
    EXPECT_EQ(order, QStringList({"bare", "pics", "old"}));

    CommentTile* pics = tile(screen, "pics");
    EXPECT_EQ(pics->findChild<QLabel*>("commentText"), nullptr);
    EXPECT_EQ(pics->pictureTiles().size(), 2);
    // The same instant that message() gave the comment for second 2, formatted by the function the
    // screen is expected to use.
    EXPECT_EQ(pics->findChild<QLabel*>("commentDate")->text(),
              formatCommentDate(QDateTime::fromMSecsSinceEpoch(1700000002000, Qt::UTC)));

    CommentTile* bare = tile(screen, "bare");
    EXPECT_EQ(bare->findChild<QLabel*>("commentName")->text(), "");
    EXPECT_EQ(bare->likeCount()->text(), "0 إعجاب");
    ASSERT_EQ(bare->pdfRows().size(), 1);
    // The tooltip is read as HTML and turned back into plain text, so the comparison is with what
    // a reader sees, however the name was escaped. The %20 of the address must appear as a space.
    QTextDocument tip;
    tip.setHtml(bare->pdfRows()[0]->toolTip());
    EXPECT_EQ(tip.toPlainText(), "cours 1.pdf");

    // Attachments open their viewers.
    qobject_cast<QPushButton*>(pics->pictureTiles()[1])->click();
    // The viewer has to be on top of the navigator; popping it brings the comment screen back for
    // the next click.
    EXPECT_NE(topAs<ChatImageViewer>(), nullptr);
    nav->pop();
    qobject_cast<QPushButton*>(bare->pdfRows()[0])->click();
    EXPECT_NE(topAs<PDFViewerScreen2>(), nullptr);
    nav->pop();
    settle();
}

TEST_F(CommentScreenTest, RepliesShowFiveMoreAtATime)
{
    setDoc("posts/p1/comments/c1", message("c1", "Karim", 1));
    // Replies are dated 11 to 22 seconds after the base instant, which makes r12 the newest and r1
    // the oldest.
    for (int i = 1; i <= 12; ++i)
        setDoc(QStringLiteral("posts/p1/comments/c1/replies/r%1").arg(i), message(QStringLiteral("r%1").arg(i), "Lina", 10 + i));
    CommentScreen* screen = open("EN");
    CommentTile* t = tile(screen, "c1");
    ASSERT_TRUE(WaitFor([&] { return t->moreRepliesButton() != nullptr; }));
    // At first no reply is shown, so the button counts all 12.
    EXPECT_EQ(more(t), "See more replies (12)");
    EXPECT_TRUE(t->replyTiles().isEmpty());

    // Each press reveals up to five: 12 - 5 = 7 remain, then 7 - 5 = 2, and the third press shows
    // the last two and removes the button. The shown tiles grow 5, 10, 12.
    const char* expected[] = {"See more replies (7)", "See more replies (2)", ""};
    for (int step = 0; step < 3; ++step) {
        t->moreRepliesButton()->click();
        settle();
        EXPECT_EQ(more(t), expected[step]) << step;
        EXPECT_EQ(t->replyTiles().size(), qMin(12, 5 * (step + 1))) << step;
    }
    EXPECT_EQ(replyIds(t).first(), "r12");
    EXPECT_EQ(t->replyTiles().first()->level(), 1);

    // A new reply takes the top; the oldest goes behind the button.
    setDoc("posts/p1/comments/c1/replies/r13", message("r13", "Lina", 40));
    // The screen is listening to the thread, so r13 arrives without a press. The empty check comes
    // first because first() on an empty list is not allowed.
    ASSERT_TRUE(WaitFor([&] { return !t->replyTiles().isEmpty() && replyIds(t).first() == "r13"; }));
    // All 13 replies are in view and no button is left: three presses of five amount to 15, more
    // than the thread holds.
    EXPECT_EQ(t->replyTiles().size(), 13);
    EXPECT_EQ(more(t), "");

    // The reply's like changes the reply; its reply button answers in the comment's thread.
    CommentTile* reply = t->replyTiles().first();
    // Answering a reply keeps two ids apart: commentId names the comment that holds the thread
    // (c1), and answeredId the message actually answered (r13).
    reply->replyButton()->click();
    ASSERT_TRUE(screen->replyTarget().has_value());
    EXPECT_EQ(screen->replyTarget()->commentId, "c1");
    EXPECT_EQ(screen->replyTarget()->answeredId, "r13");
    EXPECT_EQ(screen->replyBannerLabel()->text(), "Replying to Lina");
    reply->likeButton()->click();
    // The click only starts the like, so the stored reply is read again and again until it holds
    // exactly this user.
    ASSERT_TRUE(WaitFor([&] {
        auto snap = cloud::blockingWait(cloud::firestore()->doc("posts/p1/comments/c1/replies/r13").get());
        return snap.get("likes").toStringList() == QStringList{me};
    }));
    // Guards against a like written to the holding comment instead of the reply.
    EXPECT_TRUE(cloud::blockingWait(cloud::firestore()->doc("posts/p1/comments/c1").get()).get("likes").toStringList().isEmpty());
    // The first tile is fetched anew on each try, since an update from the store may replace the
    // reply tiles.
    ASSERT_TRUE(WaitFor([&] { return !t->replyTiles().isEmpty() && t->replyTiles().first()->likedByMe(); }));
    EXPECT_EQ(t->replyTiles().first()->likeCount()->text(), "1 likes");
}

TEST_F(CommentScreenTest, SendingClearsOnlyWhatWasSent)
{
    CommentScreen* screen = open("EN");
    // The signal is emitted for a failed send as well as a successful one, so its count serves as
    // the end mark for both.
    QSignalSpy finished(screen, &CommentScreen::postFinished);

    // Blank without files: nothing happens.
    screen->textField()->setPlainText("   ");
    // Settling gives a send that was wrongly started time to show up in the counter before it is
    // compared with 0.
    screen->sendButton()->click();
    settle();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(screen->isPosting());

    // Typing while the send runs stays in the field.
    const QString pdf = scratch.filePath("notes.pdf");
    {
        // The inner scope closes the file, and so writes its buffer out, before the screen gets to
        // read it.
        QFile f(pdf);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4");
    }
    // The second argument marks the paths as PDFs; they are later found in chosenPdfs().
    screen->addChosen({pdf}, true);
    EXPECT_TRUE(screen->preview()->isVisible());
    EXPECT_EQ(screen->preview()->height(), 150);
    {
        // The closed gate holds the store calls back, which keeps the send unfinished while the
        // test types and picks another file. Without it the send could end before those edits, and
        // the test would prove nothing about them.
        testing_support::StoreGate gate;
        gate.close();
        screen->textField()->setPlainText("first");
        screen->sendButton()->click();
        EXPECT_TRUE(screen->isPosting());
        EXPECT_FALSE(screen->sendButton()->isVisible());
        screen->textField()->setPlainText("first and more");
        screen->addChosen({pdf}, true); // chosen during the send: kept
        // Opens the gate only when a store call is really waiting at it, so the send is known to
        // have got that far.
        ASSERT_TRUE(WaitFor([&] { return gate.waiting() > 0; }));
        gate.open();
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    }
    EXPECT_FALSE(screen->isPosting());
    // Only the sent part is taken off the front: "first and more" minus "first" leaves " and
    // more", with its leading space.
    EXPECT_EQ(screen->textField()->toPlainText(), " and more");
    // Both picks have the same path, so the screen must remove one entry for the one it sent, not
    // every entry equal to it.
    EXPECT_EQ(screen->chosenPdfs().size(), 1);
    ASSERT_TRUE(WaitFor([&] { return screen->commentTiles().size() == 1; }));
    EXPECT_EQ(screen->commentTiles().first()->findChild<QLabel*>("commentText")->text(), "first");

    // A failure keeps everything and says why.
    cloud::blockingWait(cloud::firestore()->doc("posts/p1").del());
    // With p1 deleted the service throws, and the message in the snack bar is the screen's prefix
    // followed by the text of that exception.
    screen->textField()->setPlainText("again");
    screen->sendButton()->click();
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 2; }));
    EXPECT_EQ(toolkit::snackBarHistory().last(), "Error posting comment: Exception: Post not found!");
    EXPECT_EQ(screen->textField()->toPlainText(), "again");
    EXPECT_EQ(screen->chosenPdfs().size(), 1);
}

TEST_F(CommentScreenTest, TheHeartFollowsTheStore)
{
    // The likes hold another user and this one, so the heart starts filled with a count of 2. One
    // click must take out only this user and leave 1.
    setDoc("posts/p1/comments/c1", message("c1", "Karim", 1, {{"likes", QStringList{"x", me}}}));
    CommentScreen* screen = open("FR");
    CommentTile* t = tile(screen, "c1");
    EXPECT_TRUE(t->likedByMe());
    EXPECT_EQ(t->likeCount()->text(), "2 mentions J\u2019aime");
    t->likeButton()->click();
    // Searches for the tile on each try and tolerates its absence, because the store's update may
    // rebuild the list.
    ASSERT_TRUE(WaitFor([&] {
        CommentTile* now = tile(screen, "c1");
        return now && !now->likedByMe();
    }));
    EXPECT_EQ(tile(screen, "c1")->likeCount()->text(), "1 mentions J\u2019aime");
}

// Arabic threads read right to left: the avatar, the like button and the reply
// button stand on the right of the tile's text; the French thread keeps them on the left.
TEST_F(CommentScreenTest, ArabicTilesStartOnTheRight)
{
    setDoc("posts/p1/comments/c1", message("c1", "Sara", 1));
    const struct {
        const char* edition;
        bool rightToLeft;
    } cases[] = {{"DZ", true}, {"MA", true}, {"FR", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        CommentScreen* screen = open(QString::fromLatin1(c.edition));
        CommentTile* t = tile(screen, "c1");
        ASSERT_NE(t, nullptr);
        // Centre of a widget in the tile's coordinates. Centres are compared so that the widths of
        // the widgets do not decide which side they count as being on.
        auto x = [t](QWidget* w) { return w->mapTo(t, QPoint(0, 0)).x() + w->width() / 2; };
        QWidget* avatar = t->findChild<toolkit::NetworkImage*>();
        QWidget* name = t->findChild<QLabel*>("commentName");
        QWidget* like = t->findChild<QToolButton*>("likeButton");
        QWidget* reply = t->findChild<QToolButton*>("replyButton");
        // Stops here if a widget is missing, as the lines below dereference all four.
        ASSERT_TRUE(avatar && name && like && reply);
        const int middle = t->width() / 2;
        for (QWidget* w : {avatar, like, reply})
            EXPECT_EQ(x(w) > middle, c.rightToLeft) << w->objectName().toStdString();
        EXPECT_EQ(x(avatar) > x(name), c.rightToLeft);
        for (QWidget* text : {name, t->findChild<QWidget*>("commentText")}) {
            // Drawn by itself on the opposite of its text colour, so that its ink shows.
            const QColor pen = text->palette().color(QPalette::WindowText);
            const QColor ground(255 - pen.red(), 255 - pen.green(), 255 - pen.blue());
            QImage drawn(text->size(), QImage::Format_ARGB32);
            drawn.fill(ground);
            // Drawing without the window background flag leaves the fill colour in place, so
            // whatever differs from it is text.
            text->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            const auto ink = testing_support::inkColumns(drawn, text->rect(), ground);
            ASSERT_TRUE(ink.has_value());
            // Ink beyond three quarters of the label's width means that the text is set against
            // the right edge; in a label 400 wide that is past column 300. The texts are short, so
            // the same text set from the left should end before it.
            EXPECT_EQ(ink->second > text->width() * 3 / 4, c.rightToLeft) << text->objectName().toStdString() << " beside the avatar";
        }
        testing_support::expectShows(screen, {QStringLiteral("Sara")}, c.edition);
        testing_support::writeShot(window.get(), QStringLiteral("09_comments_%1").arg(c.edition));
        nav->pop();
        settle();
    }
}
