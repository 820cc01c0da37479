/*
 * Drives the self-test screens and their flip cards the way a user would: a screen is opened on
 * the navigator, its drop-downs are set, start is pressed, and the cards drawn are read back. The
 * cards are also built on their own, to check how they turn and what their button writes to the
 * "revisionList" preference, which stored() reads back. A start needs every choice made first.
 * Expected values come partly from the row tables, addressed by index or filtered, so reordering
 * those tables changes what these tests look at.
 */
#include "screens/dates_home/datestest.h"
#include "screens/dates_home/flash_card.h"
#include "screens/personnage/personnage_flash_card.h"
#include "screens/personnage/personnage_test_screen.h"
#include "screens/revision/revision_tables.h"
#include "screens/termes_history/terme_flash_card.h"
#include "screens/termes_history/test_screen.h"
#include "support.h"
#include "toolkit/navigator.h"
#include "toolkit/page_view.h"

#include <QComboBox>
#include <QPushButton>
#include <QSet>
#include <functional>
#include <map>
#include <memory>

using revision_test::ScreenFixture;

namespace {

struct SelfTests : ScreenFixture {
    // Set in the constructor because SetUp, which gtest runs after it, sizes the navigator from
    // navSize before showing it.
    SelfTests() { navSize = {600, 700}; }
    // Chooses the option shown as `label` in drop-down `index`.
    static void choose(revision::SelfTestScreen* s, int index, const QString& label)
    {
        // The ASSERT lines return from this helper only; the calling test goes on, so one wrong
        // index or label can be followed by further failures there.
        QComboBox* box = s->choiceBox(index);
        ASSERT_NE(box, nullptr);
        // findText gives -1 for an unknown label and setCurrentIndex(-1) clears the selection, so
        // the check below catches a label that is not offered.
        box->setCurrentIndex(box->findText(label));
        ASSERT_GE(box->currentIndex(), 0) << label.toStdString();
    }
    // Reads the keys in deck order, which is shuffled; callers sort before comparing contents. The
    // cast relies on each card of the screen being a FlipCard.
    static QStringList cardKeys(revision::SelfTestScreen* s)
    {
        QStringList k;
        for (int i = 0; i < s->cardCount(); ++i)
            k << static_cast<revision::FlipCard*>(s->card(i))->revisionKey();
        return k;
    }
};

} // namespace

TEST_F(SelfTests, StartIsEnabledOnlyOnceEveryChoiceIsMade)
{
    auto* terms = open(new TestScreen);
    EXPECT_EQ(terms->appBar()->title(), "اختبر نفسك");
    EXPECT_EQ(terms->choiceBox(0)->placeholderText(), "اختر وحدة");
    EXPECT_EQ(terms->choiceBox(1)->placeholderText(), "اختر المادة");
    EXPECT_EQ(terms->choiceBox(2)->placeholderText(), "اختر الجانب");
    EXPECT_EQ(terms->startButton()->text(), "بدء الاختبار");
    EXPECT_FALSE(terms->startButton()->isEnabled());
    // The subject at index 1 is left for last, so that a start button waiting merely for the last
    // drop-down would be caught.
    choose(terms, 0, "1");
    choose(terms, 2, "Name");
    EXPECT_FALSE(terms->startButton()->isEnabled()) << "no subject yet";
    choose(terms, 1, "جغرافيا");
    EXPECT_TRUE(terms->startButton()->isEnabled());
    // The choice is held as the code used in the rows, not as the label shown: the Arabic label
    // for geography gives "G".
    EXPECT_EQ(terms->choice(1), "G");

    auto* dates = open(new datestest);
    // This screen has no subject, so the side is drop-down 1 here and not 2 as for the terms.
    choose(dates, 1, "Event");
    EXPECT_FALSE(dates->startButton()->isEnabled()) << "no unit yet";
    choose(dates, 0, "3");
    EXPECT_TRUE(dates->startButton()->isEnabled());
}

TEST_F(SelfTests, TheChoicesDrawTheMatchingRowsOnly)
{
    // The choices stand in drop-down order: the label at position i goes to box i.
    struct Case {
        const char* name;
        std::function<revision::SelfTestScreen*()> make;
        QStringList choices;
        QStringList expected;   // empty: nothing to test
    };
    // Every personality belongs to unit 1, so unit 1 must draw all names and unit 2 none.
    QStringList allNames;
    for (const Personnage& p : PsList())
        allNames << p.name;
    QStringList geography1;
    for (const Terme& t : termesList())
        if (t.subject == "G" && t.unit == "1")
            geography1 << t.term;
    // H2 and G3 hold one term each. Writing those out checks the link from label to stored code
    // without relying on the filter above.
    const std::vector<Case> cases = {
        {"terms G1", [] { return new TestScreen; }, {"1", "جغرافيا", "Name"}, geography1},
        {"terms H2", [] { return new TestScreen; }, {"2", "تاريخ", "Explication"}, {"الحرب العالمية الثانية"}},
        {"terms G3", [] { return new TestScreen; }, {"3", "جغرافيا", "Name"}, {"النازية"}},
        {"personalities 1", [] { return new PersonnageTestScreen; }, {"1", "Name"}, allNames},
        {"personalities 2", [] { return new PersonnageTestScreen; }, {"2", "Name"}, {}},
        {"dates 3", [] { return new datestest; }, {"3", "Date"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revision::SelfTestScreen* s = open(c.make());
        for (int i = 0; i < c.choices.size(); ++i)
            choose(s, i, c.choices[i]);
        QTest::mouseClick(s->startButton(), Qt::LeftButton);
        QApplication::processEvents();
        // processEvents does not deliver deferred deletions. Without this line, drop-downs
        // released with deleteLater would still be found as children below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(s->started());
        EXPECT_TRUE(s->findChildren<QComboBox*>().isEmpty()) << "the choices are gone once started";
        // The order drawn is random, so both sides are sorted. They stay lists, not sets, so a
        // card drawn twice would still show.
        QStringList drawn = cardKeys(s);
        drawn.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(drawn, expected);
        if (c.expected.isEmpty()) {
            ASSERT_NE(s->emptyMessage(), nullptr) << "say that there is nothing to test";
            EXPECT_TRUE(s->emptyMessage()->isVisible());
            EXPECT_EQ(s->pager(), nullptr);
        } else {
            ASSERT_NE(s->pager(), nullptr);
            EXPECT_EQ(s->pager()->currentIndex(), 0);
            EXPECT_DOUBLE_EQ(s->pager()->viewportFraction(), 0.8);
        }
    }
}

TEST_F(SelfTests, TheShuffleIsUniform)
{
    // Every order of three cards comes out equally often; a biased shuffle
    // (swapping each place with any place) would favour some orders by a fifth.
    QRandomGenerator random(20240601);
    // Counts each order under its joined text, for example "bca".
    std::map<QString, int> counts;
    // Each of the 6 orders is expected 10000 times, give or take 1000. The biased shuffle has 27
    // equally likely paths, 4 or 5 per order, which gives about 8889 or 11111: both outside the
    // margin. The fixed seed makes the counts repeatable.
    const int runs = 60000;
    for (int i = 0; i < runs; ++i)
        ++counts[revision::shuffled(QStringList{"a", "b", "c"}, random).join("")];
    // An order that never came up would have no entry and the loop below would pass over it, so
    // the number of entries is checked first.
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [order, n] : counts)
        EXPECT_NEAR(n, runs / 6, runs / 60) << order.toStdString();

    // Two tests with the same choices draw the same cards in independent orders.
    auto start = [&] {
        auto* s = open(new datestest);
        choose(s, 0, "1");
        choose(s, 1, "Date");
        s->_startTest();
        return cardKeys(s);
    };
    QStringList first = start(), second = start();
    EXPECT_NE(first, second) << "51 cards in the same order twice is all but impossible";
    // Sorted, the two draws must match: the shuffle may change the order but not lose or repeat a
    // card.
    first.sort();
    second.sort();
    EXPECT_EQ(first, second);
}

TEST_F(SelfTests, ADateCardTurnsOnTapAndAddsItsDateOnce)
{
    // Row 3 is a single-day date, so its text has no second half. The literals below depend on
    // this row keeping its place.
    const HistoricDate& un = historicDates()[3];
    struct Case {
        QString side;
        QString question;
        QString answer;
    };
    for (const Case& c : {Case{"Date", un.event, "24 اكتوبر 1945"}, Case{"Event", "24 اكتوبر 1945", un.event}}) {
        SCOPED_TRACE(c.side.toStdString());
        FlashCard card(un, c.side);
        card.resize(400, 500);
        card.show();
        EXPECT_EQ(card.shownText(), c.question);
        EXPECT_FALSE(card.addButton()->isVisible()) << "no button on the question";
        QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(card.shownText(), c.answer);
        EXPECT_TRUE(card.addButton()->isVisible());
        // The add button is visible by now, so the tap point has to stay off it; a click on the
        // button would not turn the card.
        QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(card.shownText(), c.question);
    }

    FlashCard card(un, "Date");
    card.show();
    // The button shows on the answer side only, so the card is turned before the button is
    // clicked.
    card._toggleAnswer();
    QTest::mouseClick(card.addButton(), Qt::LeftButton);
    EXPECT_TRUE(card.putAside());
    EXPECT_FALSE(card.addButton()->isVisible());
    EXPECT_TRUE(card.answerShown()) << "pressing the button does not turn the card";
    EXPECT_EQ(stored(), QStringList({"24 اكتوبر 1945"}));

    // A card whose date is already listed never offers to add it, and cannot add it twice.
    FlashCard again(un, "Date");
    again.show();
    again._toggleAnswer();
    EXPECT_TRUE(again.putAside());
    EXPECT_FALSE(again.addButton()->isVisible());
    // Called directly because the hidden button cannot be clicked: the method itself has to refuse
    // a second copy.
    again._addToRevisionList();
    EXPECT_EQ(stored(), QStringList({"24 اكتوبر 1945"}));
}

// Unlike a date card, these cards show their button on both sides, and a second press takes the
// key out again.
TEST_F(SelfTests, PersonalityAndTermCardsToggleTheirKey)
{
    struct Case {
        const char* name;
        // A factory rather than a card, since each case needs a second card built after the stored
        // list has changed.
        std::function<revision::FlipCard*()> make;
        QString key;
    };
    const Personnage& truman = PsList()[1];
    const Terme& fascism = termesList()[3];
    const std::vector<Case> cases = {
        {"personality", [&] { return new PersonnageFlashCard(truman); }, truman.name},
        {"term", [&] { return new TermeFlashCard(fascism); }, fascism.term},
    };
    // Finds the button by type, so another QPushButton inside a card could make this pick the
    // wrong one.
    auto buttonOf = [](revision::FlipCard* c) { return c->findChild<QPushButton*>(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two foreign keys are stored first, to show that adding appends at the end and removing
        // leaves the others alone.
        prefs().setStringList("revisionList", {"other", "tool"});
        std::unique_ptr<revision::FlipCard> card(c.make());
        card->show();
        EXPECT_EQ(buttonOf(card.get())->text(), "إضافة إلى قائمة المراجعة");
        QTest::mouseClick(buttonOf(card.get()), Qt::LeftButton);
        EXPECT_EQ(stored(), QStringList({"other", "tool", c.key}));
        EXPECT_EQ(buttonOf(card.get())->text(), "إزالة من قائمة المراجعة");
        EXPECT_FALSE(card->answerShown()) << "the button does not turn the card";
        QTest::mouseClick(buttonOf(card.get()), Qt::LeftButton);
        EXPECT_EQ(stored(), QStringList({"other", "tool"})) << "two presses leave the list as it was";
        EXPECT_EQ(buttonOf(card.get())->text(), "إضافة إلى قائمة المراجعة");

        // Listed before (twice, as older versions could): the card opens put aside,
        // one removal takes every copy, adding again puts the key at the end.
        prefs().setStringList("revisionList", {c.key, "other", c.key});
        // The list is written before this line because the new card must find its key already
        // stored to open put aside.
        card.reset(c.make());
        card->show();
        card->_toggleAnswer();
        EXPECT_TRUE(card->putAside());
        EXPECT_TRUE(buttonOf(card.get())->isVisible()) << "the button shows on the answer too";
        QTest::mouseClick(buttonOf(card.get()), Qt::LeftButton);
        // The list goes from key, other, key to other alone, and after the next press to other,
        // key.
        EXPECT_EQ(stored(), QStringList({"other"}));
        QTest::mouseClick(buttonOf(card.get()), Qt::LeftButton);
        EXPECT_EQ(stored(), QStringList({"other", c.key}));
    }
}

TEST_F(SelfTests, TheSideChoosesWhatAPersonalityOrTermCardAsks)
{
    const Personnage& p = PsList()[0];
    EXPECT_EQ(PersonnageFlashCard(p, "Name").shownText(), p.name);
    EXPECT_EQ(PersonnageFlashCard(p, "Explication").shownText(), p.description);
    const Terme& t = termesList()[0];
    EXPECT_EQ(TermeFlashCard(t, "Name").shownText(), t.term);
    TermeFlashCard byDefinition(t, "Explication");
    // Starting from the definition, one turn must lead back to the term.
    byDefinition._toggleAnswer();
    EXPECT_EQ(byDefinition.shownText(), t.term);
}

TEST_F(SelfTests, TheKeysTurnThePagesOnceTheTestStarts)
{
    auto* s = open(new TestScreen);
    // Only an active window has a focus widget, and the key presses below are sent to that widget.
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    choose(s, 0, "1");
    choose(s, 1, "جغرافيا");
    choose(s, 2, "Name");
    QTest::mouseClick(s->startButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(s->pager(), nullptr);
    // Without an animation the page index can be checked directly after each key.
    s->pager()->setAnimationDuration(0);
    ASSERT_EQ(s->cardCount(), 10);

    // Keys go where the keyboard focus is, as they do for a user.
    auto press = [](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    };
    // Page expected after the key, counted from where the previous step ended; the steps therefore
    // depend on their order. The last one presses Right on page 0 and must stay there.
    struct Step {
        Qt::Key key;
        int page;
    };
    // Right to left: the next card comes in from the left.
    const Step steps[] = {{Qt::Key_Left, 1}, {Qt::Key_Left, 2}, {Qt::Key_Right, 1}, {Qt::Key_PageDown, 2},
                          {Qt::Key_PageUp, 1}, {Qt::Key_Right, 0}, {Qt::Key_Right, 0}};
    for (const Step& step : steps) {
        // QTest::toString returns an array allocated with new[] that the caller must free, hence
        // the array form of unique_ptr.
        const std::unique_ptr<char[]> keyName(QTest::toString(step.key));
        SCOPED_TRACE(keyName.get());
        press(step.key);
        EXPECT_EQ(s->pager()->currentIndex(), step.page);
    }

    // After pressing a card's button the keys still turn the pages.
    auto* card = s->card(0);
    auto* button = card->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    press(Qt::Key_Left);
    EXPECT_EQ(s->pager()->currentIndex(), 1);
    press(Qt::Key_PageDown);
    EXPECT_EQ(s->pager()->currentIndex(), 2);
}
