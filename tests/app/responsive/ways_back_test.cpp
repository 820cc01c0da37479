// Every page and dialog can be left the way a desktop user leaves it: Escape,
// Alt+Left and the mouse's back button, given to the window as the user gives
// them, on each page the shells, their drawers and their buttons push; and the
// four places that used to trap the user, driven through the real screens.
// The pictures before and after each way back go to VELNOR_SHOTS_DIR when it
// names a folder; they are taken (and checked) in every run.
#include "shell_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "responsive/web_drawer.h"
#include "responsive/web_screen_layout.h"
#include "screens/challenges/challenge_result_screen.h"
#include "screens/challenges/challenge_welcome_screen.h"
#include "screens/challenges/material_selection_screen.h"
#include "screens/challengesfr/challenge_result_screenfr.h"
#include "screens/challengesfr/challenge_welcome_screenfr.h"
#include "screens/challengesfr/material_selection_screenfr.h"
#include "screens/comments/comment_screen.h"
#include "screens/feed/edition_feed_screen.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "screens/pdf/pdf_viewer_screen2.h"
#include "toolkit/dialogs.h"
#include "toolkit/scaffold.h"
#include "utils/global_variables.h"
#include "widgets/post_card.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <functional>

using shells_test::ShellFixture;

namespace {

const QString kBackStudent = QStringLiteral("طالب بكالوريا");
const QString kBackTeacher = QStringLiteral("استاذ");
// Contains اولى, so signInAs gives this account year 11; the other three get year 12.
const QString kMoroccan = QStringLiteral("طالب اولى باك");
const QString kFrench = QStringLiteral("étudiant terminale");

// Ways to go back that goBack can perform. Backspace and Arrow are not in kDesktopWays, since they
// are tried only on the screens where the tests expect them to work.
enum class Way { Escape, AltLeft, MouseBack, Backspace, Arrow };

const char* nameOf(Way way)
{
    switch (way) {
    case Way::Escape:
        return "escape";
    case Way::AltLeft:
        return "alt+left";
    case Way::MouseBack:
        return "mouse back";
    case Way::Backspace:
        return "backspace";
    case Way::Arrow:
        return "back arrow";
    }
    return "?";
}

// A left click given to the window at the centre of `target`: it reaches
// whatever is drawn there.
void clickAt(QWidget* target, QPoint local)
{
    // The click goes to the native window rather than to the widget, so Qt picks the receiver. If
    // an overlay covers `target`, the overlay gets the click and the test notices.
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, local));
}

void click(QWidget* target)
{
    // A fatal assertion returns from this helper only; the calling test goes on and fails at its
    // next check.
    ASSERT_TRUE(target);
    clickAt(target, target->rect().center());
}

// Whether the window draws `target` (or a child of it) at its centre.
bool drawnOnTop(QWidget* target)
{
    // A null or hidden target counts as not drawn, so callers can pass a lookup's result directly.
    if (!target || !target->isVisible())
        return false;
    QWidget* window = target->window();
    // childAt gives the deepest visible child at the point, often a label or button inside
    // `target`, hence the ancestor test. Only the centre is probed, so something covering just a
    // corner goes unnoticed.
    QWidget* under = window->childAt(target->mapTo(window, target->rect().center()));
    return under == target || target->isAncestorOf(under);
}

// The desktop's back given to `window` as the user gives it; the arrow is the
// top page's own back button, clicked where it is drawn.
void goBack(QWidget* window, Way way, toolkit::Navigator* nav = nullptr)
{
    // Keys and clicks enter through the QWindow, so they pass through focus and shortcut handling
    // as they would for a user.
    QWindow* w = window->windowHandle();
    switch (way) {
    case Way::Escape:
        QTest::keyClick(w, Qt::Key_Escape);
        break;
    case Way::AltLeft:
        QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
        break;
    case Way::MouseBack:
        QTest::mouseClick(w, Qt::BackButton, {}, window->rect().center());
        break;
    case Way::Backspace:
        QTest::keyClick(w, Qt::Key_Backspace);
        break;
    case Way::Arrow: {
        // Only Arrow needs `nav`; the other ways leave it null.
        ASSERT_TRUE(nav && nav->top());
        QAbstractButton* arrow = nullptr;
        // Arrows are recognised by object name or by the toolkit's property, and hidden ones are
        // skipped. If several are visible, the last one found is clicked.
        for (auto* b : nav->top()->findChildren<QAbstractButton*>())
            if (b->isVisible() && (b->objectName() == QLatin1String("backButton")
                                   || b->property("toolkitBackButton").toBool()))
                arrow = b;
        ASSERT_TRUE(arrow) << "the page shows a back arrow";
        click(arrow);
        break;
    }
    }
}

// The window's picture, written as ways_back_<name>.png into VELNOR_SHOTS_DIR
// when it names a folder.
QImage shot(QWidget* window, const QString& name)
{
    const QImage image = window->grab().toImage();
    const QString folder = qEnvironmentVariable("VELNOR_SHOTS_DIR");
    // Without the variable the picture is still grabbed and returned, so the callers' null checks
    // run in either case.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(QStringLiteral("ways_back_") + name + QStringLiteral(".png")));
    }
    return image;
}

// Whether a label showing `text` is drawn inside `root`.
bool showsText(QWidget* root, const QString& text)
{
    // Matches part of the text and only visible widgets. Buttons are searched after labels because
    // some texts, such as the rows of the PDF chooser, are button captions.
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(text))
            return true;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().contains(text))
            return true;
    return false;
}

// Opens a shell for an edition and offers the checks shared by the tests below. openEdition has to
// run first: it sets `uid` and the layout that showPage and expectShell use. It may be called
// repeatedly in one test, each call with a new account.
class WaysBack : public ShellFixture {
protected:
    // A signed-in account of that edition and the shell at `width`.
    void openEdition(const QString& country, const QString& type, int width)
    {
        // Only DZ accounts get a province; the others are stored with an empty one.
        uid = signInAs(country, type, country == QLatin1String("DZ") ? QStringLiteral("16- الجزائر") : QString());
        loadSession();
        // These assertions leave openEdition but not the test, which is why tests that loop over
        // editions ask HasFatalFailure after calling it.
        ASSERT_TRUE(openShell(width));
        ASSERT_TRUE(shell());
        ASSERT_EQ(nav->top(), layout);
        ASSERT_GT(shell()->pageCount(), 0);
    }
    // The shell on page `index`, and that page.
    QWidget* showPage(int index)
    {
        shell()->navigationTapped(index);
        // The shell is given time to finish the page change before its current page is read.
        settle();
        return shell()->currentPage();
    }
    // Nothing above the shell, and the shell drawn.
    void expectShell()
    {
        EXPECT_EQ(nav->top(), layout);
        // Depth 1 means the layout is the only route, so a page or dialog left behind anywhere in
        // the stack is caught, not just one on top.
        EXPECT_EQ(nav->depth(), 1);
        EXPECT_TRUE(layout->isVisible());
        EXPECT_TRUE(drawnOnTop(layout));
    }
    void put(const QString& path, const cloud::ValueMap& data)
    {
        // Waits for the write to finish, so a screen opened afterwards finds the document.
        cloud::blockingWait(cloud::firestore()->doc(path).set(data));
    }

    // The signed-in account, used by the tests as the author of posts and to address its users
    // document.
    QString uid;
};

// The ways a page pushed over the shell is left in the every-page table.
constexpr Way kDesktopWays[] = {Way::Escape, Way::AltLeft, Way::MouseBack};

} // namespace

TEST_F(WaysBack, EveryPageOfEveryEditionIsLeftByEachDesktopBack)
{
    // The pages come from the shells' own page lists and drawers: each is
    // pushed over its shell, then left by each of the desktop's backs.
    struct Edition {
        const char* name;
        QString country;
        QString type;
        int width;
        // One of the shells' own list functions, called after sign-in; a page added to such a list
        // is tested without a change here.
        std::function<PageList()> pages;
    };
    const Edition editions[] = {
        {"narrow, DZ student", "DZ", kBackStudent, 480, homeScreenItems},
        {"narrow, DZ teacher", "DZ", kBackTeacher, 480, homeScreenItemsTeacher},
        {"wide, DZ student", "DZ", kBackStudent, 1920, homeScreenItemsWeb},
        {"wide, DZ teacher", "DZ", kBackTeacher, 1920, homeScreenItemsTeacherWeb},
        {"wide, MA", "MA", kMoroccan, 1920, homeScreenItems2},
        {"narrow, FR", "FR", kFrench, 480, homeScreenItems3},
    };
    for (const Edition& e : editions) {
        SCOPED_TRACE(e.name);
        openEdition(e.country, e.type, e.width);
        if (HasFatalFailure())
            return;
        // Gives pages and drawer entries the same form, a name for the trace and an action that
        // opens them, so one loop can test both.
        struct Pusher {
            QString name;
            std::function<void()> push;
        };
        QList<Pusher> pushers;
        for (const PageEntry& entry : e.pages())
            pushers.append({entry.view, [this, entry] { nav->push(entry.create()); }});
        // The wide shell's drawer.
        if (auto* wide = shellAs<WebScreenLayout>()) {
            // The drawer is opened before its entries are counted, then closed so that the actions
            // start from a shut drawer.
            wide->menuButton()->click();
            const int count = int(wide->drawer()->entries().size());
            wide->drawer()->close();
            for (int i = 0; i < count; ++i)
                pushers.append({QStringLiteral("drawer %1").arg(i), [this, wide, i] {
                                    wide->menuButton()->click();
                                    wide->drawer()->entries().at(i)->click();
                                }});
        }
        // The Moroccan and French feeds' drawer.
        if (auto* feed = qobject_cast<EditionFeedScreen*>(showPage(0))) {
            const int count = int(feed->drawer()->entries().size());
            EXPECT_GT(count, 0);
            for (int i = 0; i < count; ++i)
                pushers.append({QStringLiteral("feed drawer %1").arg(i), [feed, i] {
                                    feed->drawer()->open();
                                    feed->drawer()->entries().at(i)->click();
                                }});
        }
        // Guards against lists that come back nearly empty, with which the loop below would pass
        // while testing hardly anything.
        ASSERT_GT(pushers.size(), 3);
        for (const Pusher& p : pushers) {
            for (Way way : kDesktopWays) {
                SCOPED_TRACE(p.name.toStdString() + ", " + nameOf(way));
                p.push();
                settle();
                // Depth is still 1 when nothing was pushed. The break drops the remaining ways for
                // this entry too, since they would only open the same link again.
                if (nav->depth() == 1)
                    break; // an entry that opens something other than a page (a link)
                ASSERT_EQ(nav->depth(), 2) << "the page is pushed over the shell";
                QWidget* page = nav->top();
                EXPECT_TRUE(drawnOnTop(page));
                goBack(window.get(), way);
                // Leaving may take a moment, so the depth is polled for up to 2000 ms instead of
                // being read once.
                EXPECT_TRUE(WaitFor([&] { return nav->depth() == 1; }, 2000));
                settle();
                expectShell();
                // After a back that failed, the leftover pages are removed so that the next round
                // again starts at depth 1 and one failure does not spread.
                if (nav->depth() > 1)
                    nav->popUntil([this](QWidget* w) { return w == layout; });
            }
        }
        // The shell's own page is never left by the desktop's back.
        goBack(window.get(), Way::Escape);
        goBack(window.get(), Way::AltLeft);
        settle();
        expectShell();
    }
}

// Walks from a card to the chooser to the viewer and then back through the same stops. Keeping
// pointers to the card and the chooser lets the way back prove that the same widgets return, not
// new copies.
TEST_F(WaysBack, PdfChooserStaysUnderTheViewerAndComesBackAfterIt)
{
    struct Case {
        const char* name;
        QString country;
        QString type;
        int width;
        Way way;
    };
    // The wide DZ shell and the narrow FR shell each get two ways, so all four ways out of the
    // viewer are covered. The later steps, from chooser to card and from card to shell, use Escape
    // and Alt+Left in every case.
    const Case cases[] = {
        {"dz_wide", "DZ", kBackStudent, 1920, Way::Arrow},
        {"fr_narrow", "FR", kFrench, 480, Way::Escape},
        {"dz_wide_alt_left", "DZ", kBackStudent, 1920, Way::AltLeft},
        {"fr_narrow_mouse_back", "FR", kFrench, 480, Way::MouseBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openEdition(c.country, c.type, c.width);
        if (HasFatalFailure())
            return;
        // The feeds' own card of a post with two files, over the shell.
        const QString id = QStringLiteral("post-") + QLatin1String(c.name);
        // The two entries in pdfsUrl matter most: the chooser is expected to list them as PDF 1
        // and PDF 2. The remaining fields give the card a complete post to draw.
        const cloud::ValueMap post{
            {"postId", id}, {"uid", uid}, {"username", "Amina"}, {"description", "cours"},
            {"datePublished", cloud::Value::fromDateTime(QDateTime::currentDateTimeUtc())},
            {"likes", cloud::ValueList{}}, {"save", cloud::ValueList{}}, {"photosUrl", cloud::ValueList{}},
            {"pdfsUrl", QStringList{"https://files.example/a.pdf", "https://files.example/b.pdf"}},
            {"material", "رياضيات"}, {"type", c.type}, {"reported", false}, {"ads", false}, {"seen", 0},
            {"country", c.country}, {"year", 12}, {"viewsUids", cloud::ValueList{}}, {"spec", ""},
            {"numComment", 0}, {"profileImage", ""}, {"materialTeacher", ""}};
        put(QStringLiteral("posts/") + id, post);
        auto* card = new PostCard(post, uid, c.country, {});
        nav->push(card);
        settle();
        ASSERT_TRUE(card->pdfEntry());
        QWidget* feed = card;
        click(card->pdfEntry());
        settle();
        QWidget* chooser = nav->top();
        ASSERT_TRUE(nav->isOverlay(chooser));
        EXPECT_TRUE(showsText(chooser, PostCard::textsFor(c.country).pdfDialogTitle));
        QToolButton* first = nullptr;
        // The row is picked by its caption, so the test does not depend on the order in which
        // findChildren returns the rows.
        for (QToolButton* row : chooser->findChildren<QToolButton*>(QStringLiteral("pdfRow")))
            if (row->text() == QLatin1String("PDF 1"))
                first = row;
        ASSERT_TRUE(first);
        EXPECT_FALSE(shot(window.get(), QStringLiteral("pdf_chooser_") + c.name).isNull());
        click(first);
        settle();

        auto* viewer = qobject_cast<PDFViewerScreen*>(nav->top());
        ASSERT_TRUE(viewer) << "the viewer is the top route";
        EXPECT_TRUE(drawnOnTop(viewer)) << "nothing is drawn over the viewer";
        // The chooser must be hidden but not gone: its pointer is used again after the viewer
        // closes.
        EXPECT_FALSE(chooser->isVisible()) << "the chooser waits under the viewer";
        EXPECT_TRUE(viewer->appBar()->backButton()->isVisible());
        EXPECT_FALSE(shot(window.get(), QStringLiteral("pdf_viewer_") + c.name).isNull());

        // The navigator is passed because the way may be Arrow, which clicks the viewer's own back
        // button.
        goBack(window.get(), c.way, nav);
        settle();
        EXPECT_EQ(nav->top(), chooser) << "the chooser is shown again";
        EXPECT_TRUE(chooser->isVisible());
        // Probing the row, not the chooser as a whole, shows that nothing invisible or left over
        // lies above the part the user clicks.
        EXPECT_TRUE(drawnOnTop(first)) << "and takes the clicks";
        EXPECT_TRUE(showsText(chooser, QStringLiteral("PDF 2")));
        EXPECT_FALSE(shot(window.get(), QStringLiteral("pdf_chooser_again_") + c.name).isNull());

        goBack(window.get(), Way::Escape);
        settle();
        EXPECT_EQ(nav->top(), feed);
        EXPECT_TRUE(drawnOnTop(card->pdfEntry()));
        EXPECT_FALSE(shot(window.get(), QStringLiteral("pdf_back_to_feed_") + c.name).isNull());
        goBack(window.get(), Way::AltLeft);
        settle();
        expectShell();
    }
}

// The viewer opened from a comment has no app bar and so no arrow to click, which leaves the
// keyboard and the mouse button as the ways out; Backspace is tried here as well.
TEST_F(WaysBack, CommentPdfViewerWithoutABarIsLeftByEachBack)
{
    openEdition("MA", kMoroccan, 1280);
    put("posts/p1", {{"postId", "p1"}, {"uid", uid}, {"numComment", 1}});
    // One comment with one PDF, written by someone other than the signed-in user, gives exactly
    // one row to click.
    put("posts/p1/comments/c1",
        {{"commentId", "c1"}, {"name", "Karim"}, {"uid", "u-karim"}, {"text", "voici le cours"},
         {"profilePic", ""}, {"postId", "p1"}, {"likes", cloud::ValueList{}}, {"photoUrls", cloud::ValueList{}},
         {"datePublished", cloud::Timestamp::fromMillis(1700000000000)},
         {"pdfUrls", QStringList{"https://x.test/comments/pdfs/ab/cours%201.pdf"}}});
    auto* screen = new CommentScreen("p1", "MA");
    nav->push(screen);
    // The thread loads asynchronously, and both conditions are needed: a thread that has loaded
    // empty would have no tile to take below.
    ASSERT_TRUE(WaitFor([&] { return screen->threadLoaded() && !screen->commentTiles().isEmpty(); }));
    settle();
    CommentTile* tile = screen->commentTiles().first();
    ASSERT_EQ(tile->pdfRows().size(), 1);

    // The same tile is clicked in every round, so each way back must also leave the comment screen
    // usable for the next one.
    for (Way way : {Way::Escape, Way::AltLeft, Way::Backspace, Way::MouseBack}) {
        SCOPED_TRACE(nameOf(way));
        click(tile->pdfRows().first());
        settle();
        auto* viewer = qobject_cast<PDFViewerScreen2*>(nav->top());
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(drawnOnTop(viewer));
        EXPECT_EQ(viewer->findChild<toolkit::AppBar*>(), nullptr) << "drawn without a bar";
        // One pair of pictures is enough, since the viewer looks the same whichever way it is
        // left.
        if (way == Way::Escape) {
            EXPECT_FALSE(shot(window.get(), QStringLiteral("comment_pdf_viewer")).isNull());
        }
        goBack(window.get(), way);
        settle();
        EXPECT_EQ(nav->top(), screen);
        EXPECT_TRUE(drawnOnTop(screen));
        if (way == Way::Escape) {
            EXPECT_FALSE(shot(window.get(), QStringLiteral("comment_pdf_back")).isNull());
        }
    }
}

TEST_F(WaysBack, AlgerianDuelStartOpensTheSubjectChoiceOverTheDialog)
{
    openEdition("DZ", kBackStudent, 1920);
    // Stored before the duel is started, so the account has رياضيات as its speciality by the time
    // the subject choice opens; the box of that name is ticked further down.
    cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("users/") + uid).update(
        {{"studentspeciality", QStringLiteral("رياضيات")}}));
    auto* welcome = qobject_cast<ChallengeWelcomeScreen*>(showPage(3));
    ASSERT_TRUE(welcome) << "the shell's challenge page";
    click(welcome->startButton());
    settle();
    QWidget* dialog = nav->top();
    ASSERT_TRUE(nav->isOverlay(dialog));
    EXPECT_TRUE(showsText(dialog, QStringLiteral("يجب مشاهدة اعلان")));
    EXPECT_FALSE(shot(window.get(), QStringLiteral("duel_ad_dialog")).isNull());
    // The button is looked up from the welcome page, not from the dialog.
    click(toolkit::dialogButton(welcome, QStringLiteral("شاهد الإعلان")));

    MaterialSelectionScreen* choice = nullptr;
    // The predicate assigns `choice` while testing it, so the pointer is set as soon as the wait
    // succeeds. The second wait is separate because the screen can be on top before its OK button
    // has been built.
    ASSERT_TRUE(WaitFor([&] { return (choice = qobject_cast<MaterialSelectionScreen*>(nav->top())) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return choice->okButton() != nullptr; }));
    settle();
    EXPECT_TRUE(drawnOnTop(choice)) << "the subject choice is drawn over the dialog";
    EXPECT_FALSE(dialog->isVisible());
    // The student can use it: a click where the subject's box is drawn ticks it.
    QCheckBox* maths = choice->subjectBox(QStringLiteral("رياضيات"));
    ASSERT_TRUE(maths);
    QStyleOptionButton option;
    option.initFrom(maths);
    // A check box reacts only inside the click rectangle its style reports, which can be much
    // smaller than the widget. In a stretched box the widget's centre could miss it, so the centre
    // of this rectangle is clicked.
    const QRect hit = maths->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, maths);
    clickAt(maths, hit.center());
    EXPECT_TRUE(maths->isChecked()) << "the click reached the subject choice";
    EXPECT_FALSE(shot(window.get(), QStringLiteral("duel_subject_choice")).isNull());

    // Back: the dialog as it was left, then the shell.
    goBack(window.get(), Way::Escape);
    settle();
    // Comparing with the pointer taken earlier shows that the dialog itself waited below the
    // subject choice.
    EXPECT_EQ(nav->top(), dialog);
    EXPECT_TRUE(drawnOnTop(dialog));
    // The loading text replaced the question when the button was pressed, and it is still there:
    // the dialog keeps its state while covered.
    EXPECT_TRUE(showsText(dialog, QStringLiteral("جاري التحميل...")));
    EXPECT_FALSE(shot(window.get(), QStringLiteral("duel_dialog_again")).isNull());
    goBack(window.get(), Way::Escape);
    settle();
    expectShell();
    // The shell must also stay on the challenge page instead of falling back to its first one.
    EXPECT_EQ(shell()->currentPage(), welcome);
    EXPECT_FALSE(shot(window.get(), QStringLiteral("duel_back_to_shell")).isNull());
}

// The subject choice lies between the shell and the result, so one back from the result has to
// remove two routes. Stopping at the subject choice would leave depth 2 and fail expectShell.
TEST_F(WaysBack, BackFromTheDuelResultLeadsToTheShell)
{
    struct Case {
        const char* name;
        QString country;
        QString type;
        int width;
        // Index of the challenge page in the shell's page list: 1 for FR and 3 for DZ.
        int welcomePage;
        Way way;
    };
    const Case cases[] = {
        {"fr_arrow", "FR", kFrench, 480, 1, Way::Arrow},
        {"fr_escape", "FR", kFrench, 480, 1, Way::Escape},
        {"dz_arrow", "DZ", kBackStudent, 1920, 3, Way::Arrow},
        {"dz_mouse_back", "DZ", kBackStudent, 1920, 3, Way::MouseBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openEdition(c.country, c.type, c.width);
        if (HasFatalFailure())
            return;
        QWidget* welcome = showPage(c.welcomePage);
        const bool french = c.country == QLatin1String("FR");
        // Confirms that the index led to the challenge page of this edition before anything is
        // pushed over it.
        ASSERT_TRUE(french ? qobject_cast<ChallengeWelcomeScreenfr*>(welcome) != nullptr
                           : qobject_cast<ChallengeWelcomeScreen*>(welcome) != nullptr);
        // The duel's pages over the shell: the subject choice, and the result
        // that the round replaced itself with.
        const QString doc = QStringLiteral("duel-") + QLatin1String(c.name);
        // The casts give both branches of the conditional the common type QWidget*, as the two
        // screen classes are otherwise unrelated pointer types.
        nav->push(french ? static_cast<QWidget*>(new MaterialSelectionScreenfr)
                         : static_cast<QWidget*>(new MaterialSelectionScreen));
        // Pushed after the subject choice, which builds the stack as shell, choice, result, with a
        // depth of 3.
        nav->push(french ? static_cast<QWidget*>(new ChallengeResultScreenfr(doc))
                         : static_cast<QWidget*>(new ChallengeResultScreen(doc)));
        settle();
        QWidget* result = nav->top();
        EXPECT_TRUE(drawnOnTop(result));
        EXPECT_FALSE(shot(window.get(), QStringLiteral("duel_result_") + c.name).isNull());
        // A single step back is given, so landing on the shell is the result screen's doing and
        // not the effect of repeated presses.
        goBack(window.get(), c.way, nav);
        settle();
        expectShell();
        EXPECT_EQ(shell()->currentPage(), welcome) << "the shell on the page the duel was started from";
        EXPECT_FALSE(shot(window.get(), QStringLiteral("duel_result_back_") + c.name).isNull());
    }
}
