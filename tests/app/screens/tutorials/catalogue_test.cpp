// The catalogue: which courses a student still sees and in which sections,
// the grids' columns, prices and stars, and what a failed load shows.
#include "courses_support.h"

#include "screens/tutorials/my_tutorial_screen.h"
#include "screens/tutorials/tutorial_cards.h"
#include "screens/tutorials/tutorial_catalogue.h"
#include "screens/tutorials/tutorial_details_screen.h"
#include "screens/tutorials/tutorial_list_screen.h"
#include "screens/tutorials/tutorial_list_screen_web.h"
#include "screens/wallet/wallet_screen.h"
#include "widgets/price_display.h"
#include "widgets/star_display.h"

#include "../wallet/refusing_store.h"
#include "screenshot_fixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace coursetest;

namespace {

// Fills in only the id, the plan and the members; the other fields keep their defaults. Of a
// member only the uid matters to these tests, so both times are simply now.
Tutorial course(const QString& id, const QString& type, const QStringList& members = {})
{
    Tutorial t;
    t.tutorialID = id;
    t.type = type;
    for (const QString& uid : members)
        t.members << Member{uid, cloud::Timestamp::now(), cloud::Timestamp::now()};
    return t;
}

// The plan names exactly as they stand in a course's type field. A type that equals none of the
// three, such as "plan" below, keeps the course out of the catalogue.
const QString kNormal = QStringLiteral("النظام العادي");
const QString kPriority = QStringLiteral("نظام الاولوية");
const QString kExcellence = QStringLiteral("نظام الامتياز");

TEST(Catalogue, LeavesOutBoughtAndUnknownPlansAndOrdersSectionsByPlan)
{
    // Of the nine, n2 and e2 drop out because "me" is among their members, e2 even though another
    // student is listed first, and x1 because of its plan. p1 stays, since its only member is
    // someone else. That leaves two courses for each plan.
    const QList<Tutorial> courses = {
        course("n1", kNormal),           course("p1", kPriority, {"other"}), course("e1", kExcellence),
        course("n2", kNormal, {"me"}),   course("x1", QStringLiteral("plan")),  course("p2", kPriority),
        course("e2", kExcellence, {"other", "me"}), course("n3", kNormal), course("e3", kExcellence),
    };
    // Two courses in each of three sections allow 2 x 2 x 2 = 8 orders. With an even shuffle,
    // thirty rounds that all give the same one are practically impossible.
    QSet<QString> seenOrders;
    for (int round = 0; round < 30; ++round) {
        const QList<Tutorial> shown = catalogue::arrange(courses, "me");
        QStringList ids;
        for (const Tutorial& t : shown)
            ids << t.tutorialID;
        // Stops the test on a wrong count, because the iterator ranges below reach four places
        // into the list.
        ASSERT_EQ(ids.size(), 6) << ids.join(',').toStdString();
        // The sections come in a fixed sequence, excellence, priority, normal, and are compared as
        // sets because the order inside each is random.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.begin() + 2), QSet<QString>({"e1", "e3"}));
        EXPECT_EQ(QSet<QString>(ids.begin() + 2, ids.begin() + 4), QSet<QString>({"p1", "p2"}));
        EXPECT_EQ(QSet<QString>(ids.begin() + 4, ids.end()), QSet<QString>({"n1", "n3"}));
        seenOrders.insert(ids.join(','));
    }
    EXPECT_GT(seenOrders.size(), 1); // each load shuffles its sections anew
}

TEST(Catalogue, GridColumns)
{
    // As many whole cells as fit, but at least one: 1000 / 350 is 2.86 and gives 2, while 349 and
    // even 0 still give 1.
    const struct {
        int width, cell, columns;
    } cases[] = {{1000, 350, 2}, {1000, 150, 6}, {349, 350, 1}, {0, 150, 1}, {700, 350, 2}, {1050, 350, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(catalogue::gridColumns(c.width, c.cell), c.columns) << c.width << "/" << c.cell;
    // My courses: tiles of at most 400 px, 8 apart.
    CourseGrid* mine = CourseGrid::withMaxExtent(400, 300, 8);
    // Here the count is rounded up, with the gap added to the tile: 400 / 408 gives 1, 409 / 408
    // gives 2, and 1000 / 408 = 2.45 gives 3.
    EXPECT_EQ(mine->columnsFor(400), 1);
    EXPECT_EQ(mine->columnsFor(409), 2);
    EXPECT_EQ(mine->columnsFor(1000), 3);
    // The grid was made without a parent, so nothing else deletes it.
    delete mine;
}

TEST(Catalogue, PricesAndStars)
{
    // The discount is a fraction of the price: 2000 with 0.25 off gives 1500 on a second line.
    // Zero or a negative discount leaves the single line. Amounts are rounded to whole dinars,
    // halves upwards, and a price that is not a number is written as 0.
    const struct {
        double price, discount;
        QStringList lines;
    } prices[] = {
        {2000, 0.25, {"DZD 2000", "DZD 1500"}},
        {2000, 0, {"DZD 2000"}},
        {2000, -0.5, {"DZD 2000"}},
        {1499.5, 0, {"DZD 1500"}},
        {1499.4, 0, {"DZD 1499"}},
        {999, 0.5, {"DZD 999", "DZD 500"}}, // 499.5 goes up
        {std::nan(""), 0, {"DZD 0"}},
    };
    for (const auto& c : prices) {
        EXPECT_EQ(PriceDisplay::lines(c.price, c.discount), c.lines) << c.price << " " << c.discount;
        // The widget is built as well, so that the labels it shows are held to the same lines as
        // the static function.
        PriceDisplay shown(c.price, c.discount);
        EXPECT_EQ(shown.shownLines(), c.lines);
    }

    // Star number i, counted from 0, is filled by the rating minus i, kept between 0 and 1: 4.25
    // fills four stars and a quarter of the fifth. Ratings outside 0 to 5 are limited in the stars
    // but not in the text, which has one decimal with halves going up, so 4.25 reads 4.3.
    const struct {
        double rating;
        QList<double> fills;
        const char* text;
    } stars[] = {
        {0, {0, 0, 0, 0, 0}, "0.0"},
        {5, {1, 1, 1, 1, 1}, "5.0"},
        {3.5, {1, 1, 1, 0.5, 0}, "3.5"},
        {4.25, {1, 1, 1, 1, 0.25}, "4.3"},
        {7, {1, 1, 1, 1, 1}, "7.0"},
        {-1, {0, 0, 0, 0, 0}, "-1.0"},
    };
    for (const auto& c : stars) {
        StarDisplay display(c.rating);
        EXPECT_EQ(display.fills(), c.fills) << c.rating;
        EXPECT_EQ(ratingText(c.rating), QString::fromLatin1(c.text));
    }
    // The clip keeps that fraction of the width from the left, 0.5 x 24 = 12, at full height; a
    // fraction above 1 is cut to the whole star.
    EXPECT_EQ(StarClipper(0.5).getClip(QSizeF(24, 24)), QRectF(0, 0, 12, 24));
    EXPECT_EQ(StarClipper(2).getClip(QSizeF(24, 24)), QRectF(0, 0, 24, 24));
}

// A test calls loadCourses() first and then open(), so that the courses, the signed-in student and
// the membership are in place when a page loads.
class CatalogueScreen : public CourseFixture {
protected:
    // Stores nine courses, of which six may be shown: one excellence, two priority and three
    // normal. The others are bought, inactive or unreadable.
    void loadCourses()
    {
        QByteArrayList docs;
        // The text in more is appended straight after the last common field, so it has to begin
        // with a comma.
        auto add = [&](const char* id, const char* type, const char* more = "") {
            docs << courseJson(id, QByteArray("\"type\": \"") + type
                                       + "\", \"accepted\": true, \"active\": true, \"price\": 2000.0, "
                                         "\"photoUrls\": []"
                                       + more);
        };
        add("e1", "نظام الامتياز");
        add("p1", "نظام الاولوية", ", \"discount\": 0.25");
        add("p2", "نظام الاولوية");
        add("n1", "النظام العادي");
        add("n2", "النظام العادي");
        add("n3", "النظام العادي");
        add("bought", "النظام العادي");
        docs << courseJson("off", R"("type": "النظام العادي", "accepted": true, "active": false)");
        // The price is a text here instead of a number, which makes the course unreadable; the
        // page must skip it with a log line and still show the others.
        docs << courseJson("broken", R"("type": "النظام العادي", "accepted": true, "active": true, "price": "x")");
        project.load("{\"documents\": {" + docs.join(",") + "}}");
        // The student's uid is known only after signing in, so the membership of the "bought"
        // course cannot be part of the JSON above and is written by an update.
        uid = signIn("student@example.com");
        cloud::ValueMap member;
        member.insert("uid", uid);
        member.insert("dateJoined", cloud::Timestamp::now());
        member.insert("dateLastEntered", cloud::Timestamp::now());
        cloud::ValueMap change;
        change.insert("members", cloud::ValueList{cloud::Value(member)});
        // Waits for the write, otherwise a page opened next could still see the course as not
        // bought.
        cloud::blockingWait(cloud::firestore()->doc("tutorials/bought").update(change));
    }
    // Works for both shells, as each takes a store and has a catalogue(). The returned body is
    // part of the pushed page, so use it only until that page is popped.
    template <typename Screen>
    CatalogueBody* open(std::shared_ptr<cloud::Firestore> store = {})
    {
        auto* page = new Screen(store);
        nav->push(page);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. A failed load has to count as loaded too: the error test comes through here.
        EXPECT_TRUE(WaitFor([page] { return page->catalogue()->isLoaded(); }));
        settle();
        return page->catalogue();
    }
    QString uid;
};

TEST_F(CatalogueScreen, BothShellsShowTheCoursesLeftInTheirSections)
{
    loadCourses();
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        CatalogueBody* body = wide ? open<TutorialListScreenWeb>() : open<TutorialListScreen>();
        QStringList ids;
        for (const Tutorial& t : body->tutorials())
            ids << t.tutorialID;
        EXPECT_EQ(ids.size(), 6) << ids.join(',').toStdString(); // not the bought, inactive or broken one
        EXPECT_FALSE(ids.contains("bought"));
        EXPECT_EQ(body->headings(), QStringList({"افضل الدورات", "دورات مقترحة"}));
        // The one excellence course gets the swipe card; the two priority and three normal ones
        // make up the five others.
        EXPECT_EQ(body->findChildren<TutorialSwipeCard*>().size(), 1);
        EXPECT_EQ(body->findChildren<TutorialCardWidget*>().size(), 5);
        // Only the wide shell lays its sections out in grids, one for the priority and one for the
        // normal plan.
        EXPECT_EQ(body->grids().size(), wide ? 2 : 0);
        EXPECT_TRUE(log.contains("Skipping course that cannot be read: broken"));

        // A tap on a card opens its details.
        TutorialCardWidget* card = body->findChildren<TutorialCardWidget*>().first();
        QTest::mouseClick(card->card(), Qt::LeftButton);
        closeWebViewError();
        auto* details = topAs<TutorialDetailsScreen>();
        ASSERT_NE(details, nullptr);
        // The sections are shuffled, so which card comes first is not known; the expected name is
        // taken from the card that was clicked.
        EXPECT_EQ(details->factLines().first(), card->tutorial().name);
        nav->pop();
        settle();

        QTest::mouseClick(body->walletButton(), Qt::LeftButton);
        settle();
        EXPECT_NE(topAs<WalletScreen>(), nullptr);
        nav->pop();
        QTest::mouseClick(body->myCoursesButton(), Qt::LeftButton);
        settle();
        EXPECT_NE(topAs<MyTutorialScreen>(), nullptr);
        nav->pop();
        // The second pop removes the catalogue page itself, so the next shell starts from the same
        // stack.
        nav->pop();
        settle();
    }
}

TEST_F(CatalogueScreen, AFailedLoadShowsTheErrorAndKeepsTheButtons)
{
    loadCourses();
    auto store = std::make_shared<wallettest::RefusingStore>(cloud::firestore(), QStringLiteral("none"));
    // Must be set before the page is opened, because open() returns only once loading has ended.
    // The courses do exist in the wrapped store, so the error comes from the refused query and not
    // from missing data.
    store->failQueries = true;
    CatalogueBody* body = open<TutorialListScreen>(store);
    ASSERT_NE(body->errorLabel(), nullptr);
    EXPECT_EQ(body->errorLabel()->text(), QStringLiteral("حدث خطأ أثناء جلب البيانات"));
    EXPECT_TRUE(body->myCoursesButton()->isEnabled());
    EXPECT_TRUE(body->walletButton()->isEnabled());
}

// Every card of both pages, normal-plan grid cells included, lays out its parts
// one under another: nothing over the cover, the rows in order inside the card,
// and the price written whole.
TEST_F(CatalogueScreen, CardsShowTheirPartsInOrderAndTheWholePrice)
{
    loadCourses();
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        CatalogueBody* body = wide ? open<TutorialListScreenWeb>() : open<TutorialListScreen>();
        const QList<TutorialCard*> cards = body->findChildren<TutorialCard*>();
        ASSERT_EQ(cards.size(), 5);
        for (TutorialCard* card : cards) {
            // Maps each part into the card's own coordinates, so parts nested at different depths
            // can be compared. A missing part is recorded as a failure and gives an empty
            // rectangle instead of a null access.
            auto rect = [card](const char* name) {
                auto* w = card->findChild<QWidget*>(QString::fromLatin1(name));
                EXPECT_NE(w, nullptr) << name;
                return w ? QRect(w->mapTo(card, QPoint(0, 0)), w->size()) : QRect();
            };
            const QRect cover = rect("cover");
            const QRect name = rect("name");
            const QRect rating = rect("ratingRow");
            const QRect about = rect("description");
            const QRect price = rect("PriceDisplay");
            SCOPED_TRACE(QStringLiteral("card %1 wide, cover %2 high").arg(card->width()).arg(cover.height()).toStdString());
            EXPECT_EQ(cover.height(), 150);
            // QRect::bottom() is top + height - 1: a cover that starts at 0 and is 150 high ends
            // at 149, so the title may start at 149 or lower.
            EXPECT_GE(name.top(), cover.bottom()) << "the title is under the cover";
            EXPECT_GE(rating.top(), name.bottom()) << "the stars are under the title";
            EXPECT_GE(about.top(), rating.bottom());
            EXPECT_GE(price.top(), about.bottom());
            EXPECT_LE(price.bottom(), card->height());
            EXPECT_TRUE(card->rect().contains(price)) << "the price lies inside the card";
            for (QLabel* line : card->findChild<PriceDisplay*>()->findChildren<QLabel*>()) {
                // Longer than the four characters of "DZD ", so an amount really follows the
                // currency.
                EXPECT_TRUE(line->text().startsWith("DZD ") && line->text().size() > 4);
                // A label narrower than its size hint would cut the amount off.
                EXPECT_GE(line->width(), line->sizeHint().width()) << line->text().toStdString() << " is cut";
            }
        }
        // The normal-plan cards, the last on the page, as the user sees them.
        QScrollBar* bar = body->findChild<QScrollArea*>()->verticalScrollBar();
        // Scrolls to the end so that the normal-plan cards lie in the visible part of the window
        // before it is checked and captured.
        bar->setValue(bar->maximum());
        settle();
        testing_support::expectShows(window.get(), {QStringLiteral("DZD 2000")}, "catalogue");
        testing_support::writeShot(window.get(), wide ? QStringLiteral("07_catalogue_wide") : QStringLiteral("07_catalogue_narrow"));
        nav->pop();
        settle();
    }
}

TEST_F(CatalogueScreen, WideGridsTakeTheirColumnsFromTheWidth)
{
    loadCourses();
    CatalogueBody* body = open<TutorialListScreenWeb>();
    const QList<CourseGrid*> grids = body->grids();
    ASSERT_EQ(grids.size(), 2);
    // Sets the width by hand, so the result does not depend on the size of the test window.
    for (CourseGrid* grid : grids)
        grid->resize(1000, grid->heightForWidth(1000));
    EXPECT_EQ(grids[0]->columns(), 2); // priority
    // The same results as GridColumns has for cells of 350 and 150. There are only three normal
    // courses, so the six columns come from the width and not from the number of cards.
    EXPECT_EQ(grids[1]->columns(), 6); // normal
}

} // namespace
