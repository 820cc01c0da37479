// The teacher's dashboard and the pages it opens: the review state, the entry
// grid, the earnings card, the course list, the registrations page and the
// statistics page.
#include "failing_store.h"
#include "screenshot_fixture.h"

#include "app_fixture.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "common/log.h"
#include "screens/payout/payout_page.h"
#include "screens/tutorials/course_statistics_page.h"
#include "screens/tutorials/my_tutorial_list_screen.h"
#include "screens/tutorials/subscriptions.h"
#include "screens/tutorials/teacher_pages.h"
#include "screens/tutorials/tutorial_teacher_screen.h"
#include "toolkit/snack_bar.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using testing_support::AppFixture;

namespace {

// Writes the time in UTC with milliseconds, in the $timestamp form used for the project's
// documents, so the stored moment does not depend on the machine's time zone.
QByteArray jsonTime(const QDateTime& t)
{
    return "{\"$timestamp\": \"" + t.toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\"}";
}

// One entry of a course's member list. The last visit is set to the joining time, as these tests
// check nothing but the latter.
QByteArray member(const QByteArray& uid, const QDateTime& joined)
{
    return "{\"uid\": \"" + uid + "\", \"dateJoined\": " + jsonTime(joined) + ", \"dateLastEntered\": "
        + jsonTime(joined) + "}";
}

class Teacher : public AppFixture {
protected:
    // Checks that the window shows `texts`, and writes its picture when
    // VELNOR_SHOTS_DIR names a folder.
    void saveShot(const char* name, const QStringList& texts)
    {
        settle();
        testing_support::expectShows(window.get(), texts, name);
        testing_support::writeShot(window.get(), QString::fromLatin1(name));
    }
    // Pushes the page, lets the pending work settle and hands the same pointer back with its own
    // type, so a test can create and show a page in one statement.
    template <typename Page>
    Page* pushed(Page* page)
    {
        nav->push(page);
        settle();
        return page;
    }
};

} // namespace

// The accepted field decides first. Active makes a difference for an accepted course alone: a
// refused one stays refused, and an undecided one stays under review, even when active is true.
TEST(TeacherTexts, ReviewStateFollowsAcceptedAndActive)
{
    // A stored null and an absent field, passed as nullptr, are different inputs, and for accepted
    // both must read as undecided.
    const cloud::Value yes(true), no(false), null;
    struct Case {
        const cloud::Value* accepted;
        const cloud::Value* active;
        const char* label;
        QColor colour;
    };
    const QColor green(0x4C, 0xAF, 0x50), grey(0x9E, 0x9E, 0x9E), red(0xF4, 0x43, 0x36), orange(0xFF, 0x98, 0x00);
    const Case cases[] = {
        {&yes, &yes, "نشط", green},          {&yes, &no, "غير نشط", grey},
        {&yes, nullptr, "غير نشط", grey},    {&no, &yes, "مرفوض", red},
        {&no, &no, "مرفوض", red},            {&no, nullptr, "مرفوض", red},
        {nullptr, &yes, "قيد المراجعة", orange}, {&null, &yes, "قيد المراجعة", orange},
        {&null, &no, "قيد المراجعة", orange},
    };
    for (const Case& c : cases) {
        const teacher::ReviewState state = teacher::reviewState(c.accepted, c.active);
        EXPECT_EQ(state.label, QString::fromUtf8(c.label));
        EXPECT_EQ(state.colour, c.colour) << c.label;
    }
}

// Each column takes 200 pixels and the remainder is dropped, with one column as the minimum: 399
// gives 1, 400 gives 2 and 1999 gives 9. Widths below 200, even 0, still give 1.
TEST(TeacherTexts, EntryGridColumnsFollowTheWindowWidth)
{
    const std::pair<int, int> cases[] = {{0, 1},   {150, 1}, {199, 1},  {200, 1},  {399, 1},
                                         {400, 2}, {650, 3}, {1000, 5}, {1280, 6}, {1999, 9}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(teacher::entryColumns(width), columns) << width;
}

TEST(TeacherTexts, NumbersAndJoinTimes)
{
    // Whole-number texts are rounded and not cut: 1499.6 becomes 1500 and 0.5 becomes 1. Text, an
    // absent field and NaN all read as 0.
    const cloud::Value price(1499.6), whole(qint64(1500)), half(0.5), text("12"), nan(std::nan(""));
    const std::pair<const cloud::Value*, const char*> wholes[] = {
        {&price, "1500"}, {&whole, "1500"}, {&half, "1"}, {&text, "0"}, {nullptr, "0"}, {&nan, "0"}};
    for (const auto& [v, expected] : wholes)
        EXPECT_EQ(teacher::wholeNumberText(v), expected);
    // Real texts keep a decimal part even for whole values, so an integer 4 reads 4.0, and 13 / 3
    // is written with all its digits.
    const cloud::Value rating(13.0 / 3.0), four(qint64(4));
    const std::pair<const cloud::Value*, const char*> reals[] = {
        {&rating, "4.333333333333333"}, {&four, "4.0"}, {nullptr, "0.0"}};
    for (const auto& [v, expected] : reals)
        EXPECT_EQ(teacher::realText(v), expected);

    // The seconds are derived from a local time and the expected text is local as well, so the
    // check holds in every time zone.
    const QDateTime local(QDate(2025, 3, 7), QTime(18, 30, 12));
    const qint64 seconds = local.toSecsSinceEpoch();
    // The fraction has six digits when there are microseconds below the millisecond, and otherwise
    // three, even when they are all zero. The input carries nanoseconds, so 345678000 reads
    // .345678.
    EXPECT_EQ(teacher::joinTimeText({seconds, 345678000}), "2025-03-07 18:30:12.345678");
    EXPECT_EQ(teacher::joinTimeText({seconds, 345000000}), "2025-03-07 18:30:12.345");
    EXPECT_EQ(teacher::joinTimeText({seconds, 0}), "2025-03-07 18:30:12.000");
}

TEST_F(Teacher, DashboardShowsTheProfitAndLaysOutTheEntries)
{
    const QString uid = signIn("prof@example.com");
    // The profit is stored as an integer, yet the card must show it as a real number, 1500.0.
    cloud::blockingWait(cloud::firestore()->doc("users/" + uid).update({{"profit", qint64(1500)}}));
    auto* page = pushed(new TutorialTeacherScreen(uid));
    ASSERT_TRUE(WaitFor([page] { return page->profitText() == "1500.0 DZD"; }));
    QStringList labels;
    // The names are taken from a property on each button, and their order is checked as well as
    // their presence.
    for (QAbstractButton* e : page->entries())
        labels << e->property("label").toString();
    EXPECT_EQ(labels, (QStringList{"انشاء دورة", "انشاء حصة مباشرة", "دوراتي", "الاحصائيات", "التسجيلات", "السحب"}));
    EXPECT_EQ(page->columnCount(), 6); // the window is 1280 wide

    // The same 200-pixel rule is now checked on the live page, which must lay its entries out
    // again after each resize: 650 / 200 gives 3 columns.
    for (const auto& [width, columns] : {std::pair{650, 3}, std::pair{1000, 5}, std::pair{150, 1}}) {
        window->resize(width, 720);
        settle();
        EXPECT_EQ(page->columnCount(), columns) << width;
    }

    // A teacher without a users document reads 0.0 DZD.
    auto* other = pushed(new TutorialTeacherScreen("nobody"));
    settle();
    EXPECT_EQ(other->profitText(), "0.0 DZD");
}

// The earnings card follows the stored profit while the page is shown, reads it
// anew when the page is shown again, and shows a failed read's text, not 0.0 DZD.
TEST_F(Teacher, EarningsCardFollowsTheStoredProfit)
{
    const QString uid = signIn("prof@example.com");
    auto users = cloud::firestore()->doc("users/" + uid);
    cloud::blockingWait(users.update({{"profit", 300.0}}));
    auto* page = pushed(new TutorialTeacherScreen(uid));
    // The same label is watched through all the updates, so the page must change its text in
    // place.
    auto* card = page->findChild<QLabel*>("profit");
    ASSERT_TRUE(WaitFor([card] { return card->text() == "300.0 DZD"; }));

    // Sales while the page is shown.
    cloud::blockingWait(users.update({{"profit", 2530.0}}));
    EXPECT_TRUE(WaitFor([card] { return card->text() == "2530.0 DZD"; })) << card->text().toStdString();

    // Sales while another page covers it: shown again, it reads them.
    nav->push(new QWidget);
    settle();
    // The next update must arrive while the page is hidden. Without this wait it could come in as
    // an ordinary live change, and the reading on return would go untested.
    ASSERT_TRUE(WaitFor([page] { return !page->isVisible(); }));
    cloud::blockingWait(users.update({{"profit", 2800.5}}));
    nav->pop();
    // The new amount was stored while the page was covered, so it can appear here only if the page
    // picks it up after being shown again.
    EXPECT_TRUE(WaitFor([card] { return card->text() == "2800.5 DZD"; })) << card->text().toStdString();
    saveShot("04_teacher_dashboard_profit", {"2800.5 DZD"});

    // A failed read, on opening and on showing again, names its failure.
    teacherstest::ScopedFailingStore failing;
    // Single reads and listeners are switched to fail together, so the card gets no amount from
    // either of them.
    failing.store->failReads = true;
    failing.store->failListens = true;
    auto* fresh = pushed(new TutorialTeacherScreen(uid));
    // The order matters: the new page is checked while it is on top, and removing it then uncovers
    // the first page, which has to meet the failing store by itself.
    for (TutorialTeacherScreen* shown : {fresh, page}) {
        // The label is looked up anew in each round because the two pages have separate ones.
        auto* label = shown->findChild<QLabel*>("profit");
        EXPECT_TRUE(WaitFor([label] { return label->text().contains("unavailable"); })) << label->text().toStdString();
        // An amount of zero would look like a real balance, so a failure must not fall back to the
        // text used for a missing document.
        EXPECT_NE(label->text(), "0.0 DZD");
        if (shown == fresh)
            nav->pop();   // the first page is shown again over the failing store
    }
    saveShot("04_teacher_dashboard_failed_read", {"unavailable"});
}

TEST_F(Teacher, EntriesOpenTheirPages)
{
    const QString uid = signIn("prof@example.com");
    auto* page = pushed(new TutorialTeacherScreen(uid));
    // The page behind each entry is recognised by its object name. The entry with nullptr stays on
    // the dashboard and announces that the feature is coming.
    const struct {
        const char* label;
        const char* pageName; // nullptr: nothing is pushed
    } cases[] = {
        {"دوراتي", "MyTutorialListScreen"}, {"الاحصائيات", "CourseStatisticsPage"},
        {"التسجيلات", "Subscriptions"},     {"السحب", "PayoutPage"},
        {"انشاء حصة مباشرة", nullptr},
    };
    for (const auto& c : cases) {
        // Clearing the history first means that the message found below belongs to this tap.
        toolkit::clearSnackBarHistory();
        QTest::mouseClick(page->entry(QString::fromUtf8(c.label)), Qt::LeftButton);
        settle();
        if (c.pageName) {
            // A wrong page must stop the test, since the pop and the following taps assume that
            // the dashboard lies directly beneath.
            ASSERT_EQ(nav->top()->objectName(), c.pageName) << c.label;
            nav->pop();
            settle();
        } else {
            EXPECT_EQ(nav->top(), page);
            EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"ستتاح الميزة قريبا ..."});
        }
    }
}

TEST_F(Teacher, CourseListShowsEachCourseWithItsStateAndFollowsChanges)
{
    // Course a is undecided, because accepted is null. Course b has no name, price or type, so its
    // row has to show the fallback texts. Course c belongs to another teacher and must not appear.
    project.load("{\"documents\": {"
                 "\"tutorials/a\": {\"tutorialID\": \"a\", \"creatorUid\": \"t1\", \"name\": \"Maths\","
                 " \"price\": 1499.6, \"type\": \"عادي\", \"accepted\": null, \"active\": false},"
                 "\"tutorials/b\": {\"tutorialID\": \"b\", \"creatorUid\": \"t1\", \"accepted\": false, \"active\": true},"
                 "\"tutorials/c\": {\"tutorialID\": \"c\", \"creatorUid\": \"t2\", \"name\": \"Other\"}}}");
    auto* page = pushed(new MyTutorialListScreen("t1"));
    ASSERT_TRUE(WaitFor([page] { return page->rows().size() == 2; }));
    const auto& a = page->rows()[0];
    EXPECT_EQ(a.name, "Maths");
    // The stored price of 1499.6 is shown rounded to a whole number.
    EXPECT_EQ(a.priceText, "السعر: DZD 1500");
    EXPECT_EQ(a.typeText, "النوع: عادي");
    EXPECT_EQ(a.state, "قيد المراجعة");
    const auto& b = page->rows()[1];
    EXPECT_EQ(b.name, "بدون عنوان");
    EXPECT_EQ(b.priceText, "السعر: DZD 0");
    EXPECT_EQ(b.typeText, "النوع: غير محدد");
    // Refusal outweighs the active flag, which is true for this course.
    EXPECT_EQ(b.state, "مرفوض");

    // The back office accepts the course from another client; the list follows.
    auto other = project.openStore();
    // The update goes through a second store connection, so the page cannot learn of it from its
    // own writes.
    cloud::blockingWait(other->doc("tutorials/a").update({{"accepted", true}, {"active", true}}));
    // value(0) returns an empty row when the list is empty for a moment during the refresh, where
    // indexing would be out of range.
    ASSERT_TRUE(WaitFor([page] { return page->rows().value(0).state == "نشط"; }));

    auto* none = pushed(new MyTutorialListScreen("t3"));
    ASSERT_TRUE(WaitFor([none] { return none->isLoaded(); }));
    EXPECT_EQ(none->emptyText(), "لا توجد دروس حاليًا.");
}

TEST_F(Teacher, RegistrationsListSubscribersOldestFirstAndGoBackWithoutReading)
{
    const QString uid = signIn("prof@example.com");
    const QDateTime t0(QDate(2025, 3, 7), QTime(18, 30, 12, 345));
    // The members are stored newest first, so the expected order cannot come from simply keeping
    // the list as it is. The member named "gone" has no users document.
    project.load("{\"documents\": {"
                 "\"users/s1\": {\"username\": \"Amine\"}, \"users/s3\": {\"username\": \"Sara\"},"
                 "\"tutorials/a\": {\"creatorUid\": \"" + uid.toUtf8() + "\", \"name\": \"Maths\", \"members\": ["
                 + member("s1", t0.addDays(2)) + "," + member("gone", t0.addDays(1)) + "," + member("s3", t0) + "]},"
                 "\"tutorials/b\": {\"creatorUid\": \"" + uid.toUtf8() + "\", \"name\": \"Physique\", \"members\": ["
                 + member("gone", t0) + "]}}}");
    auto* page = pushed(new Subscriptions);
    ASSERT_TRUE(WaitFor([page] { return !page->isLoading(); }));
    ASSERT_EQ(page->courses().size(), 2);

    QTest::mouseClick(page->courseCard(0), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([page] { return !page->rows().isEmpty(); }));
    EXPECT_EQ(page->appBar()->title(), "Maths");
    // The member without an account is left out before numbering, so the rows count 1, 2 without a
    // gap.
    EXPECT_EQ(page->rows(), (QList<QStringList>{{"1", "Sara", "2025-03-07 18:30:12.345"},
                                                {"2", "Amine", "2025-03-09 18:30:12.345"}}));

    // Back to the courses: no read, even with the store failing now.
    teacherstest::ScopedFailingStore failing;
    // From here on a read would fail, so the intact course list after going back shows that it was
    // kept in memory.
    failing.store->failReads = true;
    ASSERT_TRUE(page->subscriberBackButton());
    QTest::mouseClick(page->subscriberBackButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->appBar()->title(), "الدورات");
    // Going back must also clear the chosen course, not just change the title.
    EXPECT_TRUE(page->chosenCourseId().isEmpty());
    EXPECT_EQ(page->courses().size(), 2);
    EXPECT_EQ(nav->top(), page);

    // A failed read shows one short line and ends the loading.
    toolkit::clearSnackBarHistory();
    // Choosing a course does need a read, which fails now. The page must leave its loading state
    // and keep the course cards, since the same card is tapped again below.
    QTest::mouseClick(page->courseCard(1), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([page] { return !page->isLoading(); }));
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"تعذر الاتصال، تحقق من الإنترنت"});
    // Reads work again from here, so the second tap on the same card can get through to the member
    // list.
    failing.store->failReads = false;

    // Members whose accounts are all gone: no subscriber.
    QTest::mouseClick(page->courseCard(1), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([page] { return !page->emptyText().isEmpty(); }));
    EXPECT_EQ(page->emptyText(), "لا يوجد مشتركين");
}

namespace {

// How far apart, top to bottom, the inked pixels of columns [from, to) of a picture lie.
int inkHeight(const QImage& image, int from, int to)
{
    // The result is a distance between rows, not a number of rows: ink in a single row gives 0,
    // the same as no ink at all.
    int top = image.height(), bottom = -1;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < 0 ? 0 : bottom - top;
}

} // namespace

// The registrations page reads right to left: each course's chevron points
// onward, to the left, and the subscriber view's back arrow is the one every
// other right-to-left page shows.
TEST_F(Teacher, RegistrationsArrowsFollowTheReadingDirection)
{
    const QString uid = signIn("prof@example.com");
    // The course has no members, so opening it leads to the empty text, which the test uses below
    // as the sign that the subscriber view is open.
    project.load("{\"documents\": {\"tutorials/a\": {\"creatorUid\": \"" + uid.toUtf8()
                 + "\", \"name\": \"Maths\", \"members\": []}}}");
    auto* page = pushed(new Subscriptions);
    ASSERT_TRUE(WaitFor([page] { return !page->isLoading() && page->courses().size() == 1; }));
    auto* arrow = page->courseCard(0)->findChild<QLabel*>("registrationArrow");
    ASSERT_NE(arrow, nullptr);
    // The conversion gives each pixel an alpha value, which is what inkHeight looks at; the colour
    // of the arrow plays no part.
    const QImage chevron = arrow->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int first = chevron.width(), last = -1;   // the inked columns
    // A column with ink in one row alone has the height 0, so the middle row is checked as well.
    // Otherwise a very thin tip could be missed.
    for (int x = 0; x < chevron.width(); ++x)
        if (inkHeight(chevron, x, x + 1) > 0 || qAlpha(chevron.pixel(x, chevron.height() / 2)) > 128) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    ASSERT_GT(last, first);
    // With ink in columns 4 to 12 a third is 3 columns, so columns 4 to 6 are compared with 10 to
    // 12. At least one column is used for a very narrow arrow.
    const int third = std::max(1, (last - first + 1) / 3);
    EXPECT_LT(inkHeight(chevron, first, first + third), inkHeight(chevron, last + 1 - third, last + 1))
        << "the tip, where the chevron is thinnest, is on the left";
    EXPECT_GT(arrow->mapTo(page->courseCard(0), QPoint(0, 0)).x(), -1);
    // Together with the check before it, this places the arrow inside the card and in its left
    // half.
    EXPECT_LT(arrow->mapTo(page->courseCard(0), QPoint(0, 0)).x(), page->courseCard(0)->width() / 2)
        << "at the end of the row, on the left";

    QTest::mouseClick(page->courseCard(0), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([page] { return !page->emptyText().isEmpty(); }));
    ASSERT_NE(page->subscriberBackButton(), nullptr);
    QToolButton* back = page->subscriberBackButton();
    // In a right-to-left page going back means going right, so the arrow points that way, opposite
    // to the chevrons.
    EXPECT_EQ(back->text(), "→");
    EXPECT_TRUE(back->icon().isNull()) << "no picture of another arrow beside it";
    saveShot("09_registrations_back", {"→"});
}

TEST_F(Teacher, RegistrationsWithoutCoursesOrWithAFailedRead)
{
    signIn("prof@example.com");
    auto* page = pushed(new Subscriptions);
    ASSERT_TRUE(WaitFor([page] { return !page->isLoading(); }));
    EXPECT_EQ(page->emptyText(), "لا توجد دورات");

    teacherstest::ScopedFailingStore failing;
    failing.store->failReads = true;
    toolkit::clearSnackBarHistory();
    // A new page is needed because the first has already finished its reading with a working
    // store.
    auto* failed = pushed(new Subscriptions);
    ASSERT_TRUE(WaitFor([failed] { return !failed->isLoading(); }));
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"تعذر الاتصال، تحقق من الإنترنت"});
}

TEST_F(Teacher, StatisticsShowEachCourseOrTheEmptyAndErrorViews)
{
    // The members have no users documents here, yet they must be counted: the statistics take the
    // length of the member list.
    project.load("{\"documents\": {"
                 "\"tutorials/a\": {\"creatorUid\": \"t1\", \"name\": \"Maths\", \"rating\": 4.333333333333333,"
                 " \"teacherprofit\": 2999.5, \"members\": [" + member("s1", QDateTime::currentDateTime()) + ","
                 + member("s2", QDateTime::currentDateTime()) + "]},"
                 "\"tutorials/b\": {\"creatorUid\": \"t1\", \"name\": \"Physique\", \"rating\": 0,"
                 " \"teacherprofit\": 0, \"members\": []}}}");
    auto* page = pushed(new CourseStatisticsPage("t1"));
    ASSERT_TRUE(WaitFor([page] { return page->view() != CourseStatisticsPage::View::Loading; }));
    // The same stored zero reads differently by field: the rating as the real number 0.0, the
    // profit as the whole number 0. The profit of 2999.5 is rounded up to 3000.
    EXPECT_EQ(page->cards(), (QList<QStringList>{
                                 {"Maths", "المشتركين في الدورة: 2", "التقييم: 4.333333333333333", "الارباح: 3000"},
                                 {"Physique", "المشتركين في الدورة: 0", "التقييم: 0.0", "الارباح: 0"}}));

    auto* none = pushed(new CourseStatisticsPage("t9"));
    ASSERT_TRUE(WaitFor([none] { return none->view() != CourseStatisticsPage::View::Loading; }));
    // A teacher without courses gets a view of its own, distinct from the error view.
    EXPECT_EQ(none->view(), CourseStatisticsPage::View::NoCourse);

    teacherstest::ScopedFailingStore failing;
    failing.store->failReads = true;
    // The teacher is the one whose courses were just listed, so the error view can be due to
    // nothing but the failing read.
    auto* failed = pushed(new CourseStatisticsPage("t1"));
    ASSERT_TRUE(WaitFor([failed] { return failed->view() != CourseStatisticsPage::View::Loading; }));
    EXPECT_EQ(failed->view(), CourseStatisticsPage::View::Error);
    EXPECT_TRUE(failed->errorText().contains("The service is currently unavailable."));
}
