/*
 * Checks how study tasks become the pie charts of the statistics page. Tasks are built in memory
 * and handed to the page, which keeps those within a range of days: first the month of the
 * fixture's clock, then whatever is tapped in the picker. Their study seconds are summed by
 * subject and by kind of session, and the tests read the shares back from the slice labels. The
 * last test feeds a chart directly to check where labels are placed. The charts module has to be
 * loaded before any page is made, which the fixture does.
 */
#include "screens/studymang/charts_module.h"
#include "screens/studymang/date_range_picker.h"
#include "screens/studymang/statistics_page.h"
#include "screens/studymang/study_pie.h"
#include "tools_test_support.h"

#include <QChartView>
#include <QComboBox>
#include <QPieSeries>
#include <QPieSlice>
#include "toolkit/theme.h"

using namespace std::chrono_literals;

namespace {

// Makes a task dated at local midnight of `day`. `seconds` is the time actually studied and is
// what the charts add up; the planned duration is the same 30 minutes everywhere, so it can't
// explain a difference between shares.
std::shared_ptr<Task> task(const QString& material, const QString& type, QDate day, qint64 seconds)
{
    auto t = std::make_shared<Task>();
    t->title = material + type;
    t->material = material;
    t->studyType = type;
    t->date = MicroDateTime(QDateTime(day, QTime(0, 0), Qt::LocalTime));
    t->accumulatedStudyTime = seconds;
    t->duration = 30min;
    return t;
}

// Keeps the order of the entries, so a comparison also checks which slice comes first.
QStringList keys(const QList<studytools::PieEntry>& entries)
{
    QStringList list;
    for (const auto& e : entries)
        list << e.key;
    return list;
}

const QString kMaths = QStringLiteral("رياضيات");
const QString kPhysics = QStringLiteral("فيزياء");
const QString kLesson = QStringLiteral("دراسة درس");
const QString kExercises = QStringLiteral("حل تمارين");

} // namespace

// The charts module is loaded up front: these cases look at the charts, not at
// how the first one waits for the module (see the on-demand module tests).
class StatisticsTest : public toolstest::ToolsFixture {
protected:
    // The base set-up runs first, then the module is loaded. If loading fails, the fatal check
    // stops the test body from running, and the loader's own error text is printed.
    void SetUp() override
    {
        toolstest::ToolsFixture::SetUp();
        QString error;
        ASSERT_NE(ChartsModule::instance(&error), nullptr) << error.toStdString();
    }
};

// The months are chosen for their ends: 30 days, a leap February, a plain February and December,
// whose next day falls in another year. For 2024-02-29, tasks on 1 and 29 February must count,
// while those on 31 January and 1 March must not.
TEST_F(StatisticsTest, OpensOnTheCurrentMonth)
{
    struct Case {
        QDate today;
        QDate first;
        QDate last;
    };
    const Case cases[] = {
        {{2025, 6, 3}, {2025, 6, 1}, {2025, 6, 30}},
        {{2024, 2, 29}, {2024, 2, 1}, {2024, 2, 29}},
        {{2025, 2, 1}, {2025, 2, 1}, {2025, 2, 28}},
        {{2025, 12, 31}, {2025, 12, 1}, {2025, 12, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // Set before the page is built, because the page takes its starting month from the clock.
        // One second before midnight is still the same day, which matters most on 31 December.
        clock.set(QDateTime(c.today, QTime(23, 59, 59)));
        const TaskList tasks = {task(kMaths, kLesson, c.first, 60), task(kMaths, kLesson, c.last, 60),
                                task(kMaths, kLesson, c.first.addDays(-1), 60),
                                task(kMaths, kLesson, c.last.addDays(1), 60)};
        StatisticsPage page(tasks);
        EXPECT_EQ(page.range(), std::make_pair(c.first, c.last));
        // The elements are shared pointers, so this expects the very same task objects in their
        // original order.
        EXPECT_EQ(page.tasksInRange(), TaskList({tasks[0], tasks[1]}));
        EXPECT_EQ(page.picker()->first(), c.first);
    }
}

// The first count of 5 relies on the fixture's clock standing in June 2025.
TEST_F(StatisticsTest, RangeCountsItsFirstAndLastDayAndWaitsForBothEnds)
{
    TaskList tasks;
    // Days 2 to 6 June land at tasks[0] to tasks[4], so the index is the day minus 2. The task of
    // 31 May is added after them as tasks[5].
    for (int day = 2; day <= 6; ++day)
        tasks << task(kMaths, kLesson, QDate(2025, 6, day), day);
    tasks << task(kMaths, kLesson, QDate(2025, 5, 31), 1);
    StatisticsPage page(tasks);
    ASSERT_EQ(page.tasksInRange().size(), 5);

    page.picker()->tapDay(QDate(2025, 6, 3));
    EXPECT_EQ(page.tasksInRange().size(), 5) << "only a first day picked: the old range holds";
    // The second tap completes the range, and both ends count: 3, 4 and 5 June are tasks[1] to
    // tasks[3].
    page.picker()->tapDay(QDate(2025, 6, 5));
    EXPECT_EQ(page.range(), std::make_pair(QDate(2025, 6, 3), QDate(2025, 6, 5)));
    EXPECT_EQ(page.tasksInRange(), TaskList({tasks[1], tasks[2], tasks[3]}));

    // A second tap before the first one doesn't close a range backwards; 10 May becomes the new
    // first day and 3 to 5 June stays in force. The tap on 2 June then completes 10 May to 2 June.
    page.picker()->tapDay(QDate(2025, 5, 20));
    page.picker()->tapDay(QDate(2025, 5, 10));   // earlier than the first: starts again there
    EXPECT_EQ(page.range(), std::make_pair(QDate(2025, 6, 3), QDate(2025, 6, 5)));
    page.picker()->tapDay(QDate(2025, 6, 2));
    EXPECT_EQ(page.range(), std::make_pair(QDate(2025, 5, 10), QDate(2025, 6, 2)));
    // Results keep the order of the task list, not of the dates, so 2 June comes before 31 May.
    EXPECT_EQ(page.tasksInRange(), TaskList({tasks[0], tasks[5]}));

    // Tapping one day twice makes it both first and last, which leaves only 6 June, tasks[4].
    page.picker()->tapDay(QDate(2025, 6, 6));
    page.picker()->tapDay(QDate(2025, 6, 6));
    EXPECT_EQ(page.tasksInRange(), TaskList({tasks[4]})) << "a one-day range";
}

// The total is 200 + 1800 + 400 = 2400 seconds. Maths has 600 of them, 25.00 %, and physics 1800,
// 75.00 %. By kind of session, the lesson has 200, 8.33 %, and exercises 2200, 91.67 %.
TEST_F(StatisticsTest, SlicesShowEachShareWithTwoDecimals)
{
    const QDate d(2025, 6, 10);
    const TaskList tasks = {task(kMaths, kLesson, d, 200), task(kPhysics, kExercises, d, 1800),
                            task(kMaths, kExercises, d, 400)};
    auto* page = push(new StatisticsPage(tasks));

    const auto byMaterial = page->getMaterialPieSeries();
    // Maths comes first although it is the smaller share, so slices are not sorted by size.
    EXPECT_EQ(keys(byMaterial), QStringList({kMaths, kPhysics})) << "in order of first appearance";
    EXPECT_EQ(byMaterial[0].seconds, 600);
    EXPECT_EQ(page->materialChart()->sliceLabels(),
              QStringList({kMaths + "<br>25.00%", kPhysics + "<br>75.00%"}));
    EXPECT_EQ(page->studyTypeChart()->sliceLabels(),
              QStringList({kLesson + "<br>8.33%", kExercises + "<br>91.67%"}));
    EXPECT_FALSE(page->materialChart()->showsEmptyMessage());
    EXPECT_EQ(page->materialChart()->title(), QStringLiteral("نسبة دراسة كل مادة"));
    EXPECT_EQ(page->studyTypeChart()->title(), QStringLiteral("نسبة دراسة لكل نوع جلسة"));
    EXPECT_TRUE(page->materialStudyTypeChart()->isHidden()) << "no subject chosen yet";

    // Shares are now taken of the chosen subject alone: 200 of 600 seconds is 33.33 % and 400 of
    // 600 is 66.67 %.
    page->selectMaterial(kMaths);
    EXPECT_FALSE(page->materialStudyTypeChart()->isHidden());
    EXPECT_EQ(page->materialStudyTypeChart()->title(), kMaths + QStringLiteral("  نسبة دراسة لكل نوع جلسة لمادة "));
    EXPECT_EQ(page->materialStudyTypeChart()->sliceLabels(),
              QStringList({kLesson + "<br>33.33%", kExercises + "<br>66.67%"}));
}

// The total can be zero in two ways: no task falls in the range, or the tasks in it have no study
// time. The second needs its own case, because there are tasks to group but a share would divide
// by zero.
TEST_F(StatisticsTest, NoStudyTimeGivesNoSlicesAndAMessage)
{
    const QDate d(2025, 6, 10);
    struct Case {
        const char* name;
        TaskList tasks;
    };
    const QList<Case> cases = {
        {"no tasks in the range", {task(kMaths, kLesson, QDate(2025, 5, 1), 600)}},
        {"tasks without study time", {task(kMaths, kLesson, d, 0), task(kPhysics, kLesson, d, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatisticsPage page(c.tasks);
        for (StudyPieChart* chart : {page.materialChart(), page.studyTypeChart()}) {
            EXPECT_TRUE(chart->sliceLabels().isEmpty());
            EXPECT_TRUE(chart->showsEmptyMessage());
        }
    }
}

// Physics, maths, physics must be offered as physics, maths: each subject once, in order of first
// appearance. Maths is listed although its only task, on 1 April, lies outside the month shown.
TEST_F(StatisticsTest, SubjectListOffersEverySubjectEvenOutsideTheRange)
{
    const TaskList tasks = {task(kPhysics, kLesson, QDate(2025, 6, 10), 60),
                            task(kMaths, kLesson, QDate(2025, 4, 1), 60),
                            task(kPhysics, kExercises, QDate(2025, 6, 11), 60)};
    auto* page = push(new StatisticsPage(tasks));
    QComboBox* box = page->materialBox();
    EXPECT_EQ(box->placeholderText(), QStringLiteral("اختار مادة لعرض لحصائياتها"));
    // With no entry selected the box shows its placeholder, so no subject may be preselected.
    EXPECT_EQ(box->currentIndex(), -1);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_EQ(offered, QStringList({kPhysics, kMaths}));

    // Emitting the signal doesn't move the box's own index, so the page has to take the subject
    // from the signal's argument. Maths has no task in June, hence the chart with only a message.
    Q_EMIT box->activated(1);
    EXPECT_EQ(page->selectedMaterial(), kMaths);
    EXPECT_TRUE(page->materialStudyTypeChart()->sliceLabels().isEmpty());
    EXPECT_TRUE(page->materialStudyTypeChart()->showsEmptyMessage());
}

// The seconds in each case add up to 1000, so 30 is 3 % and 50 is 5 %, both labelled outside,
// while 400 is 40 % and stays inside. The cases fix only that the limit lies somewhere between 5 %
// and 40 %.
TEST_F(StatisticsTest, ThinSlicesLabelThemselvesOutsideOnALeaderLine)
{
    struct Case {
        const char* name;
        QList<qint64> seconds;
        QList<bool> outside;
    };
    const Case cases[] = {
        {"3 % beside 97 %", {30, 970}, {true, false}},
        {"only wide slices", {400, 600}, {false, false}},
        {"two thin ones", {50, 900, 50}, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudyPieChart chart(QStringLiteral("نسبة دراسة كل مادة"));
        QList<studytools::PieEntry> entries;
        // The two thin slices of the last case share the key "50". The chart must still draw them
        // separately, as the count check below expects three slices.
        for (qint64 s : c.seconds)
            entries.append({QString::number(s), s, QString::number(s)});
        chart.setEntries(entries);
        // value(0) gives null when the chart has no series, and the cast passes that on, so an
        // empty chart ends in the check below instead of a crash.
        auto* series = qobject_cast<QPieSeries*>(chart.findChild<QChartView*>()->chart()->series().value(0));
        ASSERT_NE(series, nullptr);
        // Fatal, since the loop uses the same index for the slices and for the expected values.
        ASSERT_EQ(series->count(), c.outside.size());
        const bool anyOutside = c.outside.contains(true);
        for (int i = 0; i < series->count(); ++i) {
            QPieSlice* slice = series->slices()[i];
            EXPECT_EQ(slice->labelPosition() == QPieSlice::LabelOutside, c.outside[i]) << i;
            if (c.outside[i]) {
                EXPECT_GT(slice->labelArmLengthFactor(), 0.05) << "on a leader line of its own, " << i;
            }
            // An outside label is drawn on the page, not on the slice: in the text colour.
            EXPECT_EQ(slice->labelColor(), c.outside[i] ? toolkit::theme().bodyLarge : QColor(Qt::white)) << i;
        }
        // Pie size is relative to the plot area, where 1.0 fills it. One outside label is enough
        // to require the smaller pie, below 0.7; the case with only wide slices just has to stay
        // below 1.0.
        EXPECT_LT(series->pieSize(), anyOutside ? 0.7 : 1.0) << "room is left around the pie for outside labels";
    }
}
