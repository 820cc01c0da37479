/*
 * Checks the menus and sortable lists for dates, personalities and terms by clicking their buttons
 * and reading back the rows. A menu test opens each menu and follows its three buttons to the
 * screens behind them. The list tests turn rows into strings, so that order, grouping and
 * direction can be compared as plain text. Sorting is stateful: what a click does depends on the
 * column that was active before it, so the order of the clicks in a test matters.
 */
#include "screens/dates_home/dates.h"
#include "screens/dates_home/dates_lists.h"
#include "screens/dates_home/datesmenu.h"
#include "screens/dates_home/datestest.h"
#include "screens/dates_home/revision_dates.h"
#include "screens/personnage/personnage_test_screen.h"
#include "screens/personnage/plist.h"
#include "screens/personnage/pmenu.h"
#include "screens/personnage/revision_personnages.h"
#include "screens/revision/revision_menu.h"
#include "screens/revision/revision_tables.h"
#include "screens/termes_history/revision_termes.h"
#include "screens/termes_history/termes_list.h"
#include "screens/termes_history/termesmenu.h"
#include "screens/termes_history/test_screen.h"
#include "support.h"
#include "toolkit/navigator.h"

#include <QPushButton>
#include <functional>

using revision_test::ScreenFixture;

namespace {

struct Screens : ScreenFixture {
    // Set in the constructor because gtest runs it before SetUp().
    Screens() { navSize = {480, 800}; }
    // A failed ASSERT leaves only this helper, not the calling test. Pending events are processed
    // so that the effects of the click are there when it returns.
    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
};

// Comparing texts instead of row pointers makes a failure readable and gives indexOf() something
// to search for.
QStringList keys(const QList<const HistoricDate*>& rows)
{
    QStringList k;
    for (const HistoricDate* r : rows)
        k << r->formattedDate();
    return k;
}

QStringList keys(const QList<const Terme*>& rows)
{
    QStringList k;
    for (const Terme* r : rows)
        k << r->term;
    return k;
}

// Joins the units of all rows into one string, so grouping shows as runs: "1122" is grouped,
// "1212" is not.
QString units(const QList<const Terme*>& rows)
{
    QString u;
    for (const Terme* r : rows)
        u += r->unit;
    return u;
}

// A button whose property was never set yields an empty string, the same as one without an arrow.
QString arrow(QPushButton* b)
{
    return b->property("arrow").toString();
}

} // namespace

TEST_F(Screens, MenusStandAloneAndOpenTheirScreens)
{
    struct Case {
        const char* name;
        // Builds the menu only when its case runs, after the revision list has been stored.
        std::function<toolkit::Scaffold*()> make;
        QString title;
        QStringList labels;
        // Entry i recognises the screen that button i must open, so the order here follows the
        // labels.
        std::function<bool(QWidget*)> opened[3];
    };
    const std::vector<Case> cases = {
        {"dates", [] { return new dates; }, "التواريخ", {"قائمة التواريخ", "اختبر نفسك", "قائمة المراجعة"},
         {[](QWidget* w) { return qobject_cast<DatesLists*>(w) != nullptr; },
          [](QWidget* w) { return qobject_cast<datestest*>(w) != nullptr; },
          [](QWidget* w) { return qobject_cast<RevisionDates*>(w) != nullptr; }}},
        {"personalities", [] { return new Pmenu(QStringList{}); }, "شخصيات التاريخ",
         {"قائمة الشخصيات", "اختبر نفسك", "قائمة المراجعة"},
         {[](QWidget* w) { return qobject_cast<PList*>(w) != nullptr; },
          [](QWidget* w) { return qobject_cast<PersonnageTestScreen*>(w) != nullptr; },
          [](QWidget* w) { return qobject_cast<RevisionPersonnages*>(w) != nullptr; }}},
        {"terms", [] { return new Termesmenu(QStringList{}); }, "مصطلحات التاريخ و الجغرافيا",
         {"قائمة المصطلحات", "اختبر نفسك", "قائمة المراجعة"},
         {[](QWidget* w) { return qobject_cast<TermesList*>(w) != nullptr; },
          [](QWidget* w) { return qobject_cast<TestScreen*>(w) != nullptr; },
          [](QWidget* w) { return qobject_cast<RevisionTermes*>(w) != nullptr; }}},
    };
    // Two of the menus are constructed with an empty list and must still report this stored one,
    // so the constructor argument is not what revisionList() returns.
    prefs().setStringList("revisionList", {"الفاشية"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::Scaffold* menuPage = open(c.make());
        EXPECT_EQ(menuPage->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(menuPage->appBar()->title(), c.title);
        auto* menu = menuPage->findChild<revision::RevisionMenu*>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->revisionList(), QStringList({"الفاشية"})) << "the menu reads the list when built";
        EXPECT_TRUE(revision_test::labelTexts(menu).contains(revision::menuNotice()));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(menu->button(i)->text(), c.labels[i]);
            click(menu->button(i));
            EXPECT_TRUE(c.opened[i](nav.top())) << "button " << i;
            // A route left over from an earlier button or menu would push this index above 2.
            EXPECT_EQ(nav.routeIndexOf(nav.top()), 2);
            nav.pop();
        }
        nav.pop();
    }
}

TEST_F(Screens, SortButtonsTurnTheDirectionAndMoveTheArrow)
{
    auto* list = open(new DatesLists);
    QPushButton* byDate = list->sortButton("date");
    QPushButton* byUnit = list->sortButton("unity");
    EXPECT_EQ(keys(list->rows()), keys(revision::rowsOf(historicDates()))) << "opens in table order";
    EXPECT_EQ(arrow(byDate), "");
    EXPECT_EQ(arrow(byUnit), "");

    // The expected state after one click. Steps build on each other, since a click reverses the
    // direction only if its column was already active.
    struct Step {
        QPushButton* button;
        SortOrder order;
        const char* dateArrow;
        const char* unitArrow;
        const char* first;
    };
    // Clicking the active column alternates the direction, while changing column starts again at
    // ascending. The first row does not change in the two unit steps: the rows were already in
    // ascending date order, and equal units leave them so.
    const Step steps[] = {
        {byDate, SortOrder::ascending, "up", "", "4 فيفري 1945 - 11 فيفري 1945"},
        {byDate, SortOrder::descending, "down", "", "25 ديسمبر 1991"},
        {byDate, SortOrder::ascending, "up", "", "4 فيفري 1945 - 11 فيفري 1945"},
        {byUnit, SortOrder::ascending, "", "up", "4 فيفري 1945 - 11 فيفري 1945"},
        {byUnit, SortOrder::descending, "", "down", "4 فيفري 1945 - 11 فيفري 1945"},
    };
    for (const Step& s : steps) {
        click(s.button);
        EXPECT_EQ(list->direction(), s.order);
        EXPECT_EQ(arrow(byDate), s.dateArrow);
        EXPECT_EQ(arrow(byUnit), s.unitArrow);
        EXPECT_EQ(list->rows().front()->formattedDate(), s.first);
    }
    EXPECT_EQ(list->activeColumn(), "unity");

    // Every unit is "1": sorting by unit keeps the order it found, whatever the direction.
    list->_sort("date");
    // "unity" was the active column, so the single call above sorts by date in ascending order.
    // The two unit sorts that follow cover both directions.
    const QStringList chronological = keys(list->rows());
    list->_sort("unity");
    list->_sort("unity");
    EXPECT_EQ(keys(list->rows()), chronological);
}

TEST_F(Screens, DatesSortByStartDateBothWays)
{
    auto* list = open(new DatesLists);
    list->_sort("date");
    const auto& rows = list->rows();
    // Makes sure that no row was lost in sorting and that the loop below has pairs to compare.
    ASSERT_EQ(rows.size(), 51);
    // Neighbours may share a start date, hence "less or equal".
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1]->startDate(), rows[i]->startDate()) << i;
    // The rows out of place in the table move into place.
    const QStringList k = keys(rows);
    EXPECT_LT(k.indexOf("4 افريل 1949"), k.indexOf("8 ماي 1949"));
    // Compared as text, "13" would come before "15"; by start date 1959 comes before 1961. Ranges
    // count by their first day.
    EXPECT_LT(k.indexOf("15 سبتمبر 1959 - 18 سبتمبر 1959"), k.indexOf("13 اوت 1961"));
    EXPECT_LT(k.indexOf("9 نوفمبر 1989"), k.indexOf("3 ديسمبر 1989 - 4 ديسمبر 1989"));

    // A second call on the active column reverses the direction, so first and last row change
    // places.
    list->_sort("date");
    EXPECT_EQ(keys(list->rows()).front(), "25 ديسمبر 1991");
    EXPECT_EQ(keys(list->rows()).back(), "4 فيفري 1945 - 11 فيفري 1945");
}

TEST_F(Screens, TermsSortByTheirTextOrdinallyAndByUnitGroups)
{
    auto* list = open(new TermesList);
    click(list->sortButton("type"));
    QStringList k = keys(list->rows());
    EXPECT_EQ(k.front(), "الاستثمار");
    EXPECT_EQ(k.back(), "مؤشر التنمية البشرية");
    // The comparison is strict, so two equal terms next to each other would fail too.
    for (int i = 1; i < k.size(); ++i)
        EXPECT_LT(revision::compareOrdinal(k[i - 1], k[i]), 0) << k[i].toStdString();
    click(list->sortButton("type"));
    EXPECT_EQ(keys(list->rows()).front(), "مؤشر التنمية البشرية");

    click(list->sortButton("unit"));
    // Adjacent literals form one string, so this compares the whole list. They are written apart
    // to show the three groups.
    EXPECT_EQ(units(list->rows()), "111111111111111" "22" "33");
    EXPECT_EQ(arrow(list->sortButton("type")), "");
    EXPECT_EQ(arrow(list->sortButton("unit")), "up");
    // Descending order reverses the groups, so the list now starts with unit 3.
    click(list->sortButton("unit"));
    EXPECT_EQ(units(list->rows()), "33" "22" "111111111111111");
}

TEST_F(Screens, PersonalitiesListKeepsItsOrderWhenSortedByUnit)
{
    auto* list = open(new PList);
    QStringList before;
    for (const Personnage* p : list->rows())
        before << p->name;
    // The order has to survive the descending pass as well, so turning the direction must not
    // simply reverse the list.
    for (SortOrder expected : {SortOrder::ascending, SortOrder::descending, SortOrder::ascending}) {
        click(list->sortButton("unit"));
        EXPECT_EQ(list->direction(), expected);
        EXPECT_EQ(arrow(list->sortButton("unit")), expected == SortOrder::ascending ? "up" : "down");
        QStringList after;
        for (const Personnage* p : list->rows())
            after << p->name;
        EXPECT_EQ(after, before);
    }
}

TEST_F(Screens, ListCardsShowTheirRowsLines)
{
    auto* dl = open(new DatesLists);
    // Holds whole label texts, and contains() and count() match entire entries. Spacing therefore
    // matters, as in the unit line below with its two inner blanks and one at the end.
    QStringList texts = revision_test::labelTexts(dl);
    EXPECT_TRUE(texts.contains("24 اكتوبر 1945"));
    EXPECT_TRUE(texts.contains("تاسيس هيئة الامم المتحدة"));
    EXPECT_TRUE(texts.contains("1  الوحدة "));

    auto* tl = open(new TermesList);
    texts = revision_test::labelTexts(tl);
    EXPECT_TRUE(texts.contains("الوحدة 2 تاريخ"));
    EXPECT_TRUE(texts.contains("الوحدة 3 جغرافيا"));
    EXPECT_EQ(texts.count("الوحدة 1 جغرافيا"), 10);

    auto* pl = open(new PList);
    texts = revision_test::labelTexts(pl);
    // Counts labels that read exactly this; a longer text that begins the same way would not be
    // included.
    EXPECT_EQ(texts.count("الوحدة 1"), 29);
    EXPECT_TRUE(texts.contains(PsList().front().description));
}
