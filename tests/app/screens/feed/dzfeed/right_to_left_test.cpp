// Arabic texts run from the right where the user types or reads them: the
// composers' text of the Arabic editions and the Algerian feed's prompt.
#include "posts_support.h"
#include "ink_span.h"
#include "wait_for.h"

#include "screens/feed/edition_post_screen.h"
#include "screens/feed/infinite_scroll_list_view_dz.h"
#include "screens/feed/post_screen.h"
#include "screens/feed/post_screen_fr.h"
#include "screens/feed/post_screen_ma.h"
#include "utils/session.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>

namespace {

class RightToLeft : public posts_test::PostsFixture {};

} // namespace

TEST_F(RightToLeft, ComposersOfArabicEditionsRunTheTextFromTheRight)
{
    const struct {
        const char* edition;
        bool fromTheRight;
    } cases[] = {{"MA", true}, {"DZ", true}, {"FR", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        EditionPostScreen* screen = nullptr;
        // The QLatin1String operand makes this compare characters; two const char pointers would
        // compare addresses.
        if (c.edition == QLatin1String("MA"))
            screen = new PostScreenMA(viewer, QStringLiteral("me"), QStringLiteral("طالب ثانية باك"), 12);
        else if (c.edition == QLatin1String("FR"))
            screen = new PostScreenFR(viewer, QStringLiteral("moi"), QStringLiteral("étudiant terminale"), 12);
        else
            screen = new PostScreen(viewer, QStringLiteral("me"), QStringLiteral("طالب بكالوريا"), QString(), QString());
        nav->push(screen);
        // The French composer gets the same Arabic word, so the side found below comes from the
        // edition's editor and not from the script typed.
        screen->textField()->setPlainText(QStringLiteral("سؤال"));
        settle(4);
        const QTextBlock block = screen->textField()->document()->firstBlock();
        ASSERT_TRUE(block.layout() && block.layout()->lineCount() > 0);
        // naturalTextRect covers the word itself and not the whole line, so its right edge tells
        // where the text stands.
        const QRectF line = block.layout()->lineAt(0).naturalTextRect();
        // The plain-text layout lays lines out over the viewport's width.
        const qreal width = screen->textField()->viewport()->width();
        // The check below allows 30 pixels of margin. In a viewport 400 wide, a right edge past
        // 370 counts as right; in a very narrow one, a word started from the left could get there
        // too.
        ASSERT_GT(width, 200);
        EXPECT_EQ(line.right() > width - 30, c.fromTheRight) << line.left() << ".." << line.right() << " of " << width;
        // A subject list's items start on the same side as the text.
        if (auto* subjects = screen->findChild<QComboBox*>(QStringLiteral("subjectBox"))) {
            subjects->showPopup();
            QAbstractItemView* items = subjects->view();
            ASSERT_TRUE(WaitFor([items] { return items->isVisible() && items->width() > 0; }));
            const QRect row = items->visualRect(items->model()->index(1, 0)); // not the highlighted one
            const QImage image = items->viewport()->grab().toImage();
            // The colour at the row's top middle, where no letter is expected, goes in with the
            // image. The point is scaled because a grab is in device pixels while the row is in
            // logical ones.
            const auto ink = testing_support::inkColumns(
                image, row, image.pixelColor(QPoint(row.center().x(), row.top() + 1) * image.devicePixelRatio()));
            ASSERT_TRUE(ink.has_value());
            // Even the leftmost ink has to lie past the middle: in a row 300 wide, column 220
            // counts as right and column 12 as left.
            EXPECT_EQ(ink->first > row.width() / 2, c.fromTheRight) << "the subject list's items";
            subjects->hidePopup();
        }
        nav->pop();
        settle();
    }
}

TEST_F(RightToLeft, TheAlgerianPromptStandsOnTheRight)
{
    session().setSquareAdAvailable(false);
    session().setVideoAdAvailable(false);
    session().setWebBannerAdAvailable(false);
    session().setSidebarAdAvailable(false);
    for (const int width : {1280, 480}) {
        SCOPED_TRACE(width);
        window->resize(width, 720);
        auto* list = new InfiniteScrollListViewDZ(QStringLiteral("DZ"), viewer, QStringLiteral("me"),
                                                  QStringLiteral("طالب بكالوريا"), QString(), QString());
        nav->push(list);
        ASSERT_TRUE(WaitFor([list] { return !list->isLoading() && list->bodyShown(); }));
        settle();
        auto* card = list->findChild<QWidget*>(QStringLiteral("promptCard"));
        ASSERT_NE(card, nullptr);
        auto* text = card->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        // visualAlignment applies the label's direction first: AlignLeft in a right-to-left label
        // comes out as AlignRight, so the check is on the side seen and not on the flag set.
        EXPECT_TRUE(QStyle::visualAlignment(text->layoutDirection(), text->alignment()) & Qt::AlignRight);
        nav->pop();
        settle();
    }
}
