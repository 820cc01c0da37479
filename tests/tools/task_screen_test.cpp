/*
 * Drives the planner screen through its widgets and checks both what it shows and what it saves.
 * The fixture writes tasks to the preferences as JSON strings, pushes the screen on the navigator,
 * and presses buttons in whichever dialog is on top. Results are read from the live screen, which
 * holds tasks of all days but cards only for the selected one, and from reopened preferences,
 * which show what was really stored. Stored tasks and the stream must be in place before the
 * screen is opened. Most dates are grouped around 2025-06-03, the day the tests expect to be
 * selected at the start.
 */
#include "screens/studymang/statistics_page.h"
#include "screens/studymang/study_session_screen.h"
#include "screens/studymang/task_card.h"
#include "screens/studymang/task_form.h"
#include "screens/studymang/task_screen.h"
#include "screens/studymang/week_calendar.h"
#include "tools_test_support.h"
#include "toolkit/dialogs.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The default stream for openPlanner(). The adding test depends on its subject order: index 0 is
// علوم and index 1 is رياضيات.
const QString kScience = QStringLiteral("علوم تجريبية");

// The date text must be one that parseIsoDateTime accepts, because the result is dereferenced
// directly. The tests pass a bare day, a local time with fractions, and a UTC time ending in Z.
Task makeTask(const QString& title, const QString& isoDate, std::chrono::minutes duration, bool done = false)
{
    Task t;
    t.title = title;
    t.material = QStringLiteral("رياضيات");
    t.chapter = QStringLiteral("الدوال");
    t.duration = duration;
    t.date = *parseIsoDateTime(isoDate);
    t.isCompleted = done;
    t.studyType = QStringLiteral("حل تمارين");
    return t;
}

// Lists the cards in display order, so it covers only the selected day. Compare with tasks(),
// which also holds tasks of other days.
QStringList cardTitles(const TaskScreen* screen)
{
    QStringList list;
    for (TaskCard* card : screen->cards())
        list << card->task()->title;
    return list;
}

// Shared steps for the tests below. The helpers find dialogs through the navigator's top page, so
// they act on whatever was opened last.
struct PlannerFixture : toolstest::ToolsFixture {
    // Replaces the whole stored list. Call it before openPlanner(), as a screen that is already
    // open is not told about the change.
    void storeTasks(const QList<Task>& tasks)
    {
        QStringList texts;
        for (const Task& t : tasks)
            texts << t.toJson();
        prefs().setStringList("tasks", texts);
    }

    // An empty stream leaves the preference unset, which is how a test reaches the first-use
    // dialog.
    TaskScreen* openPlanner(const QString& stream = kScience)
    {
        if (!stream.isEmpty())
            prefs().setString("specialty", stream);
        return push(new TaskScreen);
    }

    // Looks only beneath the top page, so it gives null once the dialog has closed. Comparing it
    // with an earlier pointer shows that the same dialog is still open.
    TaskForm* form() const { return nav.top() ? nav.top()->findChild<TaskForm*>() : nullptr; }

    // A missing button records a fatal failure but returns only from this helper. The calling test
    // carries on, so it must check the resulting state itself.
    void press(const QString& button)
    {
        QPushButton* b = toolkit::dialogButton(&nav, button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        toolstest::settle();
    }

    // Reads through reopened preferences rather than the screen's list, so it proves that a change
    // was saved. Each entry must parse; the test with a broken entry reads the raw strings
    // instead.
    QStringList storedTitles()
    {
        QStringList list;
        for (const QString& text : reopenedPrefs().getStringList("tasks").value_or(QStringList()))
            list << Task::fromJson(text)->title;
        return list;
    }

    // Delivers the context-menu event straight to the card. The local and global positions name
    // the same point, so a menu placed by either one belongs to this card.
    void openOptions(TaskCard* card)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), card->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(card, &event);
        toolstest::settle();
    }
};

} // namespace

TEST_F(PlannerFixture, FirstUseAsksForTheStreamUntilOneIsSaved)
{
    auto* screen = openPlanner(QString());
    QWidget* dialog = nav.top();
    ASSERT_TRUE(nav.isOverlay(dialog));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("specialtyDialog"));

    // Tries three ways out without a choice: the Escape key, a back request, and Save with nothing
    // selected.
    QTest::keyClick(dialog, Qt::Key_Escape);
    nav.maybePop();
    press(QStringLiteral("Save"));   // nothing chosen yet
    EXPECT_EQ(nav.top(), dialog) << "the stream dialog cannot be dismissed";

    auto* box = dialog->findChild<QComboBox*>(QStringLiteral("specialtyBox"));
    ASSERT_NE(box, nullptr);
    QStringList streams;
    for (int i = 0; i < box->count(); ++i)
        streams << box->itemText(i);
    EXPECT_EQ(streams, QStringList({"علوم تجريبية", "رياضيات", "تقني رياضي", "تسيير و اقتصاد", "آداب و فلسفة",
                                    "لغات اجنبية"}));
    // Index 2 is تقني رياضي in the list checked above. The same text must then appear in the
    // screen and in the saved preference.
    box->setCurrentIndex(2);
    press(QStringLiteral("Save"));
    EXPECT_EQ(nav.top(), screen);
    EXPECT_EQ(screen->stream(), QStringLiteral("تقني رياضي"));
    EXPECT_EQ(reopenedPrefs().getString("specialty"), QStringLiteral("تقني رياضي"));

    // The form takes its subjects from the stream just chosen, without reopening the screen, so
    // the first subject is تكنولوجيا and not the science stream's علوم.
    screen->showAddTaskDialog();
    toolstest::settle();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->subjectBox()->currentText(), QStringLiteral("تكنولوجيا"));
}

TEST_F(PlannerFixture, StoredStreamOpensThePlannerDirectly)
{
    auto* screen = openPlanner(QStringLiteral("آداب و فلسفة"));
    EXPECT_EQ(nav.top(), screen);
    EXPECT_EQ(screen->stream(), QStringLiteral("آداب و فلسفة"));
}

// The stored text differs from the dialog's لغات اجنبية only by the hamza on the alef. Streams
// match by exact spelling, so the form has no subject box at all and the task is saved with an
// empty subject.
TEST_F(PlannerFixture, UnknownStreamOffersNoSubjects)
{
    auto* screen = openPlanner(QStringLiteral("لغات أجنبية"));   // the calculator's spelling
    screen->showAddTaskDialog();
    toolstest::settle();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->subjectBox(), nullptr);
    // The date is the one field that must be filled, so this is enough for the save to go through.
    form()->dateField()->setText("2025-06-03");
    press(QStringLiteral("حفظ"));
    ASSERT_EQ(screen->tasks().size(), 1);
    EXPECT_EQ(screen->tasks()[0]->material, QString());
}

// Productivity is the share of completed minutes among all minutes of the selected day, with two
// decimals. With 45 minutes done and 75 open it is 45 / 120 = 37.50. A day whose total is zero
// minutes shows 0.00 even if its task is done, so the division must be guarded.
TEST_F(PlannerFixture, ProductivityOfTheSelectedDay)
{
    struct Case {
        const char* name;
        QList<Task> tasks;
        const char* expected;
    };
    const QList<Case> cases = {
        {"no tasks", {}, "0.00"},
        {"45 min done, 1 h 15 not",
         {makeTask("a", "2025-06-03", 45min, true), makeTask("b", "2025-06-03", 75min)}, "37.50"},
        {"done tasks of other days do not count",
         {makeTask("a", "2025-06-03", 45min, true), makeTask("b", "2025-06-03", 75min),
          makeTask("c", "2025-06-02", 600min, true), makeTask("d", "2025-06-04", 30min, true)},
         "37.50"},
        {"only a zero-length task, done", {makeTask("a", "2025-06-03", 0min, true)}, "0.00"},
        {"only a zero-length task, not done", {makeTask("a", "2025-06-03", 0min)}, "0.00"},
        {"everything done", {makeTask("a", "2025-06-03", 20min, true), makeTask("b", "2025-06-03", 1min, true)},
         "100.00"},
    };
    // Every case opens a new screen on a freshly replaced list and pops it again, so no tasks
    // carry over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeTasks(c.tasks);
        auto* screen = openPlanner();
        // The leading space is part of the expected text. The label is compared as well, so the
        // computed value and the visible one cannot drift apart.
        EXPECT_EQ(screen->productivityText(), QStringLiteral(" %1% : الانتاجية اليومية").arg(c.expected));
        EXPECT_EQ(screen->findChild<QLabel*>("productivityText")->text(), screen->productivityText());
        nav.pop();
        toolstest::settle();
    }
}

TEST_F(PlannerFixture, AddingATaskNeedsADateAndKeepsWhatWasTyped)
{
    auto* screen = openPlanner();
    QTest::mouseClick(screen->findChild<QAbstractButton*>("floatingActionButton"), Qt::LeftButton);
    toolstest::settle();
    TaskForm* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->subjectBox()->currentText(), QStringLiteral("علوم")) << "the stream's first subject";
    EXPECT_EQ(f->studyTypeBox()->currentIndex(), -1);

    toolstest::typeText(f->titleField(), QStringLiteral("تمارين الدوال"));
    toolstest::typeText(f->unitField(), QStringLiteral("الوحدة 2"));
    // Key clicks pass through the field's input filter, which drops the minus sign. setText()
    // would bypass it, as the duration test does on purpose.
    QTest::keyClicks(f->hoursField(), QStringLiteral("-1"));
    QTest::keyClicks(f->minutesField(), QStringLiteral("15"));
    EXPECT_EQ(f->hoursField()->text(), QStringLiteral("1")) << "no minus sign gets in";
    f->subjectBox()->setCurrentIndex(1);

    // An empty text, a text that is no date, and a day that does not exist are all refused. The
    // assertion on the form pointer stops the test if the dialog closes, because f is used again
    // afterwards.
    for (const char* date : {"", "tomorrow", "2025-02-30"}) {
        f->dateField()->setText(QString::fromUtf8(date));
        press(QStringLiteral("حفظ"));
        ASSERT_EQ(form(), f) << "the dialog stays open for date '" << date << "'";
        EXPECT_EQ(f->titleField()->text(), QStringLiteral("تمارين الدوال"));
        EXPECT_TRUE(screen->tasks().isEmpty());
    }

    f->dateField()->setText("2025-06-03");
    press(QStringLiteral("حفظ"));
    EXPECT_EQ(nav.top(), screen);
    ASSERT_EQ(screen->tasks().size(), 1);
    // The typed hour and minutes combine to 60 + 15 = 75 minutes. Subject index 1 gives رياضيات,
    // and the untouched study type is stored as the default although its box showed no selection.
    const Task& t = *screen->tasks()[0];
    EXPECT_EQ(t.title, QStringLiteral("تمارين الدوال"));
    EXPECT_EQ(t.material, QStringLiteral("رياضيات"));
    EXPECT_EQ(t.chapter, QStringLiteral("الوحدة 2"));
    EXPECT_EQ(t.duration, 75min);
    EXPECT_EQ(t.studyType, QStringLiteral("دراسة درس")) << "the default kind";
    EXPECT_FALSE(t.isCompleted);
    EXPECT_EQ(t.accumulatedStudyTime, 0);
    // A bare day is stored as local midnight, not as midnight in UTC.
    EXPECT_TRUE(t.date == MicroDateTime(QDateTime(QDate(2025, 6, 3), QTime(0, 0), Qt::LocalTime)));
    EXPECT_EQ(cardTitles(screen), QStringList({"تمارين الدوال"}));
    EXPECT_EQ(storedTitles(), QStringList({"تمارين الدوال"}));

    screen->showAddTaskDialog();
    toolstest::settle();
    EXPECT_TRUE(form()->titleField()->text().isEmpty()) << "a new dialog starts empty";
    form()->titleField()->setText("later");
    form()->dateField()->setText("2025-06-05");
    // Index 2 is the revision kind expected below, so an explicit choice replaces the default.
    form()->studyTypeBox()->setCurrentIndex(2);
    press(QStringLiteral("حفظ"));
    EXPECT_EQ(screen->tasks().size(), 2);
    EXPECT_EQ(screen->tasks()[1]->studyType, QStringLiteral("مراجعة و حفظ و تكرار"));
    EXPECT_EQ(cardTitles(screen), QStringList({"تمارين الدوال"})) << "another day's task is not shown";
}

// Sets the fields directly, so that texts which typing would refuse still reach readDuration().
TEST_F(PlannerFixture, DurationFieldsCountOnlyWholeNonNegativeNumbers)
{
    openPlanner()->showAddTaskDialog();
    toolstest::settle();
    struct Case {
        const char* hours;
        const char* minutes;
        std::chrono::minutes expected;
    };
    // The result is hours * 60 + minutes, and a field that is not a whole, non-negative number
    // counts as 0 without spoiling the other one. So 1.5 and 10 give 10 minutes. Minutes above 59
    // are not cut off: 3 and 90 give 180 + 90 = 270.
    const Case cases[] = {
        {"1", "15", 75min}, {"", "", 0min}, {"0", "0", 0min},   {"-2", "30", 30min},
        {"2", "-5", 120min}, {"1.5", "10", 10min}, {"x", "5", 5min}, {"3", "90", 270min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hours) + "h " + c.minutes + "m");
        form()->hoursField()->setText(QString::fromUtf8(c.hours));
        form()->minutesField()->setText(QString::fromUtf8(c.minutes));
        EXPECT_EQ(form()->readDuration(), c.expected);
    }
}

TEST_F(PlannerFixture, DatePickerWritesTheChosenDay)
{
    auto* screen = openPlanner();
    screen->showAddTaskDialog();
    toolstest::settle();
    TaskForm* f = form();
    QTest::mouseClick(f->dateField(), Qt::LeftButton);
    toolstest::settle();
    // The calendar itself is the top page here, so form() cannot find the task form until the
    // picker closes.
    auto* picker = qobject_cast<QCalendarWidget*>(nav.top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedDate(), QDate(2025, 6, 3)) << "starts at today";
    EXPECT_EQ(picker->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(picker->maximumDate(), QDate(2101, 1, 1));
    // Emits the calendar's signal directly instead of clicking a cell, so the test does not depend
    // on the grid's layout. The pick must close the calendar and leave the same form on top.
    Q_EMIT picker->clicked(QDate(2025, 7, 4));
    toolstest::settle();
    EXPECT_EQ(form(), f);
    EXPECT_EQ(f->dateField()->text(), QStringLiteral("2025-07-04"));
}

TEST_F(PlannerFixture, EditingChangesTheTaskInPlace)
{
    Task old = makeTask("قديم", "2025-06-03", 75min, true);
    // The subject is not in the stream's list and the study time has no field on the form. Saving
    // must keep both, so they are given values that a careless overwrite would lose.
    old.material = QStringLiteral("مادة لم تعد في الشعبة");
    old.accumulatedStudyTime = 900;
    old.chapter = QStringLiteral("الوحدة 1");
    storeTasks({old});
    auto* screen = openPlanner();
    // Holding the shared pointer lets the test check after the save that the task was changed in
    // place and not replaced by a copy.
    const std::shared_ptr<Task> task = screen->tasks().at(0);

    openOptions(screen->cards().at(0));
    press(QStringLiteral("تعديل"));
    TaskForm* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(nav.top()->findChild<QLabel*>("dialogTitle")->text(), QStringLiteral("تعديل المهمة"));
    EXPECT_EQ(f->titleField()->text(), QStringLiteral("قديم"));
    EXPECT_EQ(f->unitField()->text(), QStringLiteral("الوحدة 1"));
    EXPECT_EQ(f->hoursField()->text(), QStringLiteral("1"));
    EXPECT_EQ(f->minutesField()->text(), QStringLiteral("15"));
    EXPECT_EQ(f->dateField()->text(), QStringLiteral("2025-06-03"));
    EXPECT_EQ(f->subjectBox()->currentIndex(), -1) << "a subject outside the stream is not shown";
    EXPECT_EQ(f->studyTypeBox()->currentText(), QStringLiteral("حل تمارين"));
    EXPECT_TRUE(f->findChildren<QLabel*>("formText").size() == 1) << "only the duration text stays";

    // The picked day is compared with the task's stored date, not with the text in the field.
    // Picking June 3 therefore leaves the typed June 8 alone, while June 4 is written.
    f->dateField()->setText("2025-06-08");
    f->pickDate(QDate(2025, 6, 3));
    EXPECT_EQ(f->dateField()->text(), QStringLiteral("2025-06-08")) << "picking the stored day changes nothing";
    f->pickDate(QDate(2025, 6, 4));
    EXPECT_EQ(f->dateField()->text(), QStringLiteral("2025-06-04"));

    f->titleField()->setText(QStringLiteral("جديد"));
    // The hours field still holds 1, so the new duration is 60 + 0 minutes.
    f->minutesField()->setText("0");
    press(QStringLiteral("حفظ"));
    EXPECT_EQ(nav.top(), screen);
    ASSERT_EQ(screen->tasks().size(), 1);
    EXPECT_EQ(screen->tasks()[0], task) << "the same object";
    EXPECT_EQ(task->title, QStringLiteral("جديد"));
    EXPECT_EQ(task->material, QStringLiteral("مادة لم تعد في الشعبة"));
    EXPECT_EQ(task->duration, 60min);
    EXPECT_EQ(task->date.date(), QDate(2025, 6, 4));
    EXPECT_TRUE(task->isCompleted);
    EXPECT_EQ(task->accumulatedStudyTime, 900);
    EXPECT_TRUE(screen->cards().isEmpty()) << "moved to another day";
    EXPECT_EQ(storedTitles(), QStringList({"جديد"}));
}

TEST_F(PlannerFixture, TickAndDeleteAreSavedAtOnce)
{
    // Tasks a and b fall on the selected day, 30 and 90 minutes long. Task c lies on another day,
    // to show that it neither counts nor gets lost.
    storeTasks({makeTask("a", "2025-06-03", 30min), makeTask("b", "2025-06-03", 90min),
                makeTask("c", "2025-06-01", 30min)});
    auto* screen = openPlanner();
    ASSERT_EQ(cardTitles(screen), QStringList({"a", "b"}));

    QTest::mouseClick(screen->cards().at(1)->checkButton(), Qt::LeftButton);
    toolstest::settle();
    EXPECT_TRUE(screen->tasks()[1]->isCompleted);
    // b is done: 90 / (30 + 90) = 75%. Once a is deleted below, only b remains and the value
    // becomes 90 / 90 = 100%.
    EXPECT_EQ(screen->productivityText(), QStringLiteral(" 75.00% : الانتاجية اليومية"));
    // Storage keeps the list order, so entry 1 is b. Reading it back shows that the tick was saved
    // without any further action.
    EXPECT_TRUE(Task::fromJson(reopenedPrefs().getStringList("tasks")->at(1))->isCompleted);
    EXPECT_TRUE(screen->cards().at(1)->checkButton()->isChecked());

    openOptions(screen->cards().at(0));
    press(QStringLiteral("حذف"));
    EXPECT_EQ(nav.top(), screen) << "no confirmation";
    EXPECT_EQ(cardTitles(screen), QStringList({"b"}));
    // The deletion rewrites the stored list, and c must still be in it although it has no card.
    EXPECT_EQ(storedTitles(), QStringList({"b", "c"}));
    EXPECT_EQ(screen->productivityText(), QStringLiteral(" 100.00% : الانتاجية اليومية"));
}

TEST_F(PlannerFixture, TasksSurviveARestartAndABadEntryIsKept)
{
    // The second entry cannot be parsed. It must get no card, yet it must not vanish when the list
    // is next saved.
    prefs().setStringList("tasks", {makeTask("kept", "2025-06-03", 30min).toJson(), QStringLiteral("{broken")});
    auto* screen = openPlanner();
    EXPECT_EQ(cardTitles(screen), QStringList({"kept"}));
    screen->showAddTaskDialog();
    toolstest::settle();
    form()->titleField()->setText("added");
    form()->dateField()->setText("2025-06-03");
    press(QStringLiteral("حفظ"));
    nav.pop();
    toolstest::settle();

    // Attaches the preferences to the same file again before a second screen is opened, standing
    // in for a restart.
    toolkit::Preferences::useFile(prefs().path());
    auto* again = openPlanner();
    EXPECT_EQ(cardTitles(again), QStringList({"kept", "added"}));
    // The unreadable text is written back after the readable tasks, so it comes last even though
    // "added" was created later.
    EXPECT_EQ(reopenedPrefs().getStringList("tasks")->last(), QStringLiteral("{broken"));
}

// A task belongs to the calendar day written in its date, whatever the local zone. 23:30 UTC on
// June 1 is already June 2 in Algiers, and 00:30 UTC on June 2 is still June 1 in Los Angeles, but
// neither may change day.
TEST_F(PlannerFixture, DaysMatchInEveryTimeZone)
{
    const QList<Task> tasks = {
        makeTask("local midnight", "2025-06-01T00:00:00.000", 30min),
        makeTask("local last moment", "2025-06-01T23:59:59.999999", 30min),
        makeTask("UTC late evening", "2025-06-01T23:30:00Z", 30min),
        makeTask("UTC just after midnight", "2025-06-02T00:30:00Z", 30min),
        makeTask("next local day", "2025-06-02T00:00:00.000", 30min),
    };
    for (const char* zone : {"UTC", "Africa/Algiers", "America/Los_Angeles", "Pacific/Kiritimati", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        // The zone lasts for one pass of the loop. The screen is popped before the guard ends, so
        // it lives entirely within that zone.
        toolstest::ScopedTimeZone tz(zone);
        storeTasks(tasks);
        auto* screen = openPlanner();
        // One day is chosen by clicking the calendar and the other by calling the screen's
        // handler, so both routes must filter alike.
        QTest::mouseClick(screen->calendar()->dayButton(QDate(2025, 6, 1)), Qt::LeftButton);
        EXPECT_EQ(screen->selectedDay(), QDate(2025, 6, 1));
        EXPECT_EQ(cardTitles(screen), QStringList({"local midnight", "local last moment", "UTC late evening"}));
        screen->onDaySelected(QDate(2025, 6, 2));
        EXPECT_EQ(cardTitles(screen), QStringList({"UTC just after midnight", "next local day"}));
        nav.pop();
        toolstest::settle();
    }
}

// June 3, 2025 is a Tuesday, so its week runs from Sunday June 1 to Saturday June 7. dayButton()
// gives null for a day outside the week on show, which is why June 8 has no button yet.
TEST_F(PlannerFixture, WeekCalendarStartsOnSundayWithArabicNames)
{
    auto* screen = openPlanner();
    WeekCalendar* cal = screen->calendar();
    EXPECT_EQ(cal->weekStart(), QDate(2025, 6, 1));
    EXPECT_EQ(cal->weekStart().dayOfWeek(), Qt::Sunday);
    EXPECT_TRUE(cal->dayButton(QDate(2025, 6, 1))->text().startsWith(QStringLiteral("الأحد")));
    EXPECT_TRUE(cal->dayButton(QDate(2025, 6, 7))->text().startsWith(QStringLiteral("السبت")));
    EXPECT_EQ(cal->dayButton(QDate(2025, 6, 8)), nullptr);

    QTest::mouseClick(cal->findChild<QToolButton*>("nextWeek"), Qt::LeftButton);
    EXPECT_EQ(cal->weekStart(), QDate(2025, 6, 8));
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 6, 3)) << "turning the week does not select a day";

    // Selectable days run from 2020-01-01 to 2030-12-31. The first and last weeks reach past those
    // limits, so 2019-12-31 and 2031-01-01 do have buttons, but disabled ones, and the arrow
    // leading further out is disabled too.
    cal->showWeekOf(QDate(2020, 1, 1));
    EXPECT_FALSE(cal->findChild<QToolButton*>("previousWeek")->isEnabled());
    EXPECT_FALSE(cal->dayButton(QDate(2019, 12, 31))->isEnabled());
    cal->showWeekOf(QDate(2030, 12, 31));
    EXPECT_FALSE(cal->findChild<QToolButton*>("nextWeek")->isEnabled());
    EXPECT_FALSE(cal->dayButton(QDate(2031, 1, 1))->isEnabled());
}

TEST_F(PlannerFixture, CardAndMenuOpenTheStopwatchAndTheStatistics)
{
    storeTasks({makeTask("a", "2025-06-03", 30min)});
    auto* screen = openPlanner();
    QTest::mouseClick(screen->cards().at(0), Qt::LeftButton);
    toolstest::settle();
    ASSERT_NE(topPageAs<StudySessionScreen>(), nullptr);
    // Returns to the planner first, because the menu button belongs to that screen.
    nav.pop();
    toolstest::settle();

    auto* menuButton = screen->findChild<QToolButton*>("taskMenuButton");
    ASSERT_NE(menuButton, nullptr);
    const auto actions = menuButton->menu()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Statistics"));
    actions[0]->trigger();
    toolstest::settle();
    auto* stats = topPageAs<StatisticsPage>();
    ASSERT_NE(stats, nullptr);
    // Compares pointers, not contents, so the statistics must share the tasks rather than copy
    // them. value(0) yields an empty entry if the range holds nothing, which fails the check
    // instead of reading out of bounds.
    EXPECT_EQ(stats->tasksInRange().value(0), screen->tasks().at(0)) << "the planner's own task objects";
}
