/*
 * Tests the screens that show the rows a user has put aside for revision, from adding a card to
 * swiping it away. All three tools keep their keys in one stored list, so each screen has to pick
 * out its own rows and a removal must leave the others' keys alone. Screens read the list when
 * they open, hence the tests store it first and build the screen afterwards. A swipe brings up a
 * confirmation dialog, and only its yes button changes the list.
 */
#include "screens/dates_home/dates.h"
#include "screens/dates_home/datesmenu.h"
#include "screens/dates_home/datestest.h"
#include "screens/dates_home/flash_card.h"
#include "screens/dates_home/revision_dates.h"
#include "screens/personnage/revision_personnages.h"
#include "screens/revision/revision_menu.h"
#include "screens/revision/revision_tables.h"
#include "screens/termes_history/revision_termes.h"
#include "support.h"
#include "toolkit/dialogs.h"
#include "toolkit/dismissible.h"
#include "toolkit/navigator.h"
#include "toolkit/page_view.h"

#include <QComboBox>
#include <QPushButton>
#include <functional>

using revision_test::ScreenFixture;

namespace {

// Keys as they stand in the stored list: a date's formatted text, a person's name or the term
// itself.
const QString un = QStringLiteral("24 اكتوبر 1945");
const QString yalta = QStringLiteral("4 فيفري 1945 - 11 فيفري 1945");
const QString truman = QStringLiteral("هاري ترومان");
const QString fascism = QStringLiteral("الفاشية");

struct RevisionScreens : ScreenFixture {
    RevisionScreens() { navSize = {600, 800}; }
    // Swipes the card of `key` off to the left and waits for the confirmation dialog.
    void swipeAway(revision::RevisionListScreen* screen, const QString& key)
    {
        toolkit::Dismissible* card = screen->cardFor(key);
        ASSERT_NE(card, nullptr);
        // Lets the slide end at once, so the tests wait only for the dialog and its answer.
        card->setAnimationDuration(0);
        const int y = card->height() / 2;
        revision_test::drag(card, QPoint(card->width() - 20, y), QPoint(20, y));
        // The dialog appears some time after the drag, so callers may press its buttons only once
        // this has succeeded. A failure here leaves the helper, not the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return toolkit::dialogButton(&nav, "نعم") != nullptr; }));
    }
};

} // namespace

TEST_F(RevisionScreens, EachScreenShowsOnlyItsOwnRowsInTableOrder)
{
    struct Case {
        const char* name;
        // Creates a fresh screen on each call, because every case opens several and each has to
        // read the list as stored at that moment.
        std::function<revision::RevisionListScreen*()> make;
        QStringList expected;
        QString emptyText;
    };
    const std::vector<Case> cases = {
        {"dates", [] { return new RevisionDates; }, {yalta, un}, "لم يتم العثور على تواريخ في قائمة المراجعة بعد"},
        {"personalities", [] { return new RevisionPersonnages; }, {truman},
         "لم يتم العثور على شخصيات في قائمة المراجعة بعد"},
        {"terms", [] { return new RevisionTermes; }, {"الحرب العالمية الثانية", fascism},
         "لم يتم العثور على مصطلحات في قائمة المراجعة بعد"},
    };
    // Put aside in another order, with a duplicate and a key of no row.
    const QStringList mixed = {fascism, un, truman, "no such row", yalta, "الحرب العالمية الثانية", un};
    // The dates case shows two things at once: `yalta` comes first although `un` was stored before
    // it, and `un` appears once although it is stored twice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().setStringList("revisionList", mixed);
        revision::RevisionListScreen* s = open(c.make());
        EXPECT_EQ(s->appBar()->title(), "قائمة المراجعة");
        EXPECT_EQ(s->shownKeys(), c.expected);
        EXPECT_EQ(s->emptyMessage(), nullptr);

        // An empty list and one with only an unknown key must both lead to the message, so what
        // counts is the rows found, not the stored entries.
        for (const QStringList& list : {QStringList{}, QStringList{"no such row"}}) {
            prefs().setStringList("revisionList", list);
            revision::RevisionListScreen* empty = open(c.make());
            ASSERT_NE(empty->emptyMessage(), nullptr);
            EXPECT_EQ(empty->emptyMessage()->text(), c.emptyText);
            EXPECT_TRUE(empty->shownKeys().isEmpty());
        }
        // Other tools' keys never show.
        QStringList othersOnly = mixed;
        // Takes out this tool's keys with all their copies, which leaves a list that is full but
        // has nothing for this screen.
        for (const QString& k : c.expected)
            othersOnly.removeAll(k);
        prefs().setStringList("revisionList", othersOnly);
        EXPECT_NE(open(c.make())->emptyMessage(), nullptr);
    }
}

TEST_F(RevisionScreens, TheScreenReadsTheStoredListWhenItOpens)
{
    // The menu was built before the key was added; its revision screen still shows it.
    auto* page = open(new dates);
    // Shows that the menu still holds an empty list, so the key seen later can only have come from
    // the store.
    EXPECT_TRUE(page->menu()->revisionList().isEmpty());
    prefs().setStringList("revisionList", {un});
    QTest::mouseClick(page->menu()->button(2), Qt::LeftButton);
    auto* screen = qobject_cast<RevisionDates*>(nav.top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->shownKeys(), QStringList({un}));
}

TEST_F(RevisionScreens, ASwipeRemovesTheRowOnlyAfterYes)
{
    // Two copies of `un` and keys of other tools surround the dates, so the removals below can
    // show exactly which entries they touch.
    prefs().setStringList("revisionList", {un, truman, yalta, un, fascism});
    auto* screen = open(new RevisionDates);
    ASSERT_EQ(screen->shownKeys(), QStringList({yalta, un}));

    struct Case {
        const char* name;
        std::function<void()> answer;
    };
    // The answers are functions because the dialog does not exist yet; each looks up its target
    // when it is called. A click beside the dialog must count as a refusal, just like the no
    // button.
    const Case refusals[] = {
        {"no", [&] { QTest::mouseClick(toolkit::dialogButton(&nav, "لا"), Qt::LeftButton); }},
        {"outside", [&] { QTest::mouseClick(nav.top()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2)); }},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        swipeAway(screen, un);
        auto* dialog = nav.top();
        EXPECT_TRUE(revision_test::labelTexts(dialog).contains("تأكيد الحذف"));
        EXPECT_TRUE(revision_test::labelTexts(dialog).contains(
            "هل أنت متأكد من رغبتك في حذف هذا التاريخ من قائمة المراجعة؟"));
        c.answer();
        // An offset of 0 means that the card has slid back. Until then the refusal is not fully
        // handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cardFor(un)->offset() == 0; }));
        EXPECT_EQ(nav.top(), screen);
        EXPECT_EQ(screen->shownKeys(), QStringList({yalta, un}));
        // A refusal leaves even the duplicate in place: the list is not tidied up along the way.
        EXPECT_EQ(stored(), QStringList({un, truman, yalta, un, fascism}));
    }

    swipeAway(screen, un);
    QTest::mouseClick(toolkit::dialogButton(&nav, "نعم"), Qt::LeftButton);
    // The card leaves the screen only after the answer has been handled, so the store is checked
    // after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownKeys() == QStringList({yalta}); }));
    EXPECT_EQ(stored(), QStringList({truman, yalta, fascism})) << "every copy goes; other tools' keys stay";

    // Removing the last card leaves an empty area, not the message.
    swipeAway(screen, yalta);
    QTest::mouseClick(toolkit::dialogButton(&nav, "نعم"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownKeys().isEmpty(); }));
    EXPECT_EQ(screen->emptyMessage(), nullptr);
    EXPECT_EQ(stored(), QStringList({truman, fascism}));
}

TEST_F(RevisionScreens, CardsAddedInASelfTestAreThereAfterARestart)
{
    auto* test = open(new datestest);
    test->choiceBox(0)->setCurrentIndex(test->choiceBox(0)->findText("1"));
    test->choiceBox(1)->setCurrentIndex(test->choiceBox(1)->findText("Event"));
    QTest::mouseClick(test->startButton(), Qt::LeftButton);
    QApplication::processEvents();
    // Every date belongs to unit 1, so the chosen unit brings in the whole table.
    ASSERT_EQ(test->cardCount(), 51);
    QStringList added;
    for (int i : {0, 1}) {
        auto* card = static_cast<FlashCard*>(test->card(i));
        // Brings the card to the front first, since the clicks below are meant for a card that is
        // in view.
        test->pager()->setCurrentIndex(i, false);
        QApplication::processEvents();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(card->addButton(), Qt::LeftButton);
        // The key is taken from the card itself, so the test does not depend on the order in which
        // the cards are dealt.
        added << card->revisionKey();
    }
    EXPECT_EQ(stored(), added);

    nav.pop();
    restart();
    auto* page = open(new dates);
    QTest::mouseClick(page->menu()->button(2), Qt::LeftButton);
    auto* screen = qobject_cast<RevisionDates*>(nav.top());
    ASSERT_NE(screen, nullptr);
    // The store keeps the order of adding, while the screen shows table order. Walking through the
    // table gives the expected order whichever two cards were added.
    QStringList expected;
    for (const HistoricDate& d : historicDates())
        if (added.contains(d.formattedDate()))
            expected << d.formattedDate();
    EXPECT_EQ(screen->shownKeys(), expected);
}

TEST_F(RevisionScreens, ASwipeOnEveryScreenFollowsTheAnswerInTheProgramsLoop)
{
    struct Case {
        const char* name;
        std::function<revision::RevisionListScreen*()> make;
        QString key;
        QString other;   // a row of the same tool that stays
    };
    const std::vector<Case> cases = {
        {"dates", [] { return new RevisionDates; }, un, yalta},
        {"personalities", [] { return new RevisionPersonnages; }, truman, "ونستون تشرشل"},
        {"terms", [] { return new RevisionTermes; }, fascism, "الحرب العالمية الثانية"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is stored twice around another row, so two cards are expected and a single
        // removal has to take both copies.
        prefs().setStringList("revisionList", {c.key, c.other, c.key});
        auto* screen = open(c.make());
        ASSERT_EQ(screen->shownKeys().size(), 2);
        // As a user drags: on the text of the card, with the slide animations on.
        auto dragText = [&] {
            toolkit::Dismissible* card = screen->cardFor(c.key);
            ASSERT_NE(card, nullptr);
            auto* text = card->content()->findChild<QLabel*>();
            ASSERT_NE(text, nullptr);
            // The drag is sent to the label and takes the label's coordinates, so the starting
            // point, 30 pixels from the card's right edge, is converted first.
            const QPoint from = text->mapFrom(card, QPoint(card->width() - 30, card->height() / 2));
            // Moves left by the card's width less 60, ending 30 pixels from its left edge.
            revision_test::drag(text, from, from - QPoint(card->width() - 60, 0));
            ASSERT_TRUE(QTest::qWaitFor([&] { return toolkit::dialogButton(&nav, "نعم") != nullptr; }));
        };
        // The program's message loop deletes what was scheduled for deletion
        // right after each round of events.
        auto answer = [&](const char* button) {
            QTest::mouseClick(toolkit::dialogButton(&nav, button), Qt::LeftButton);
            // Anything scheduled with deleteLater() is destroyed here, before the waits below.
            // Code that resumes after the answer must therefore not rely on such objects.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        dragText();
        answer("لا");
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->cardFor(c.key)->offset() == 0; })) << "the card comes back";
        EXPECT_EQ(screen->shownKeys().size(), 2);
        EXPECT_EQ(stored(), QStringList({c.key, c.other, c.key}));

        // The same card is swiped again, so a refusal must leave it ready for another try.
        dragText();
        answer("نعم");
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->shownKeys() == QStringList({c.other}); }))
            << "the row leaves the screen";
        EXPECT_EQ(stored(), QStringList({c.other})) << "every copy of the key leaves the list";
    }
}
