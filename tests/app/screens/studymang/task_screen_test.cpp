/*
 * Exercises the study planner through its page, dialogs, week calendar and task cards. A test
 * usually writes tasks and a stream to preferences, opens the planner, acts on whatever widget is
 * on top of the navigation stack, and then checks both the page and the preferences read back. The
 * order matters: preferences are filled before the page opens, and settle() runs after an action
 * before its result is checked. The tests take 2025-06-03, a Tuesday, as today, so the planner
 * first shows that day's tasks. The later tests look at drawn pixels and text widths, where
 * right-to-left layout can go wrong without any value changing.
 */
#include "screens/dates_home/datestest.h"
#include "screens/revision/choice_box.h"
#include "screens/studymang/statistics_page.h"
#include "screens/studymang/study_session_screen.h"
#include "screens/studymang/task_card.h"
#include "screens/studymang/task_form.h"
#include "screens/studymang/task_screen.h"
#include "screens/studymang/week_calendar.h"
#include "tools_test_support.h"
#include "toolkit/dialogs.h"
#include "utils/bidi_text.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QGraphicsView>
#include <QTest>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QToolButton>
#include <functional>

using namespace std::chrono_literals;

namespace {

// The default stream for openPlanner(). Its subject list starts with science and then mathematics,
// which the test for adding a task relies on when it picks index 1.
const QString kScience = QStringLiteral("علوم تجريبية");

// The parsed date is dereferenced unchecked, so isoDate must be a form parseIsoDateTime() accepts.
// A date without a time means local midnight.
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

// Lists the cards on show, which are the selected day's tasks in display order. screen->tasks()
// also holds the tasks of other days.
QStringList cardTitles(const TaskScreen* screen)
{
    QStringList list;
    for (TaskCard* card : screen->cards())
        list << card->task()->title;
    return list;
}

struct PlannerFixture : toolstest::ToolsFixture {
    // Replaces the whole stored list. Call it before openPlanner(), so that the page finds the
    // tasks when it opens.
    void storeTasks(const QList<Task>& tasks)
    {
        QStringList texts;
        for (const Task& t : tasks)
            texts << t.toJson();
        prefs().setStringList("tasks", texts);
    }

    // An empty stream writes nothing, so the page then meets whatever is already stored. In a test
    // that has stored no stream, that brings up the stream dialog.
    TaskScreen* openPlanner(const QString& stream = kScience)
    {
        if (!stream.isEmpty())
            prefs().setString("specialty", stream);
        return push(new TaskScreen);
    }

    // Searches the top widget afresh at each call. It gives null once the dialog has closed, so
    // tests also use it to check that a dialog is still open.
    TaskForm* form() const { return nav.top() ? nav.top()->findChild<TaskForm*>() : nullptr; }

    // Finds the button by its text. A failed ASSERT here leaves this helper but not the calling
    // test, so callers check the outcome themselves.
    void press(const QString& button)
    {
        QPushButton* b = toolkit::dialogButton(&nav, button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        toolstest::settle();
    }

    // A list that was never stored counts as empty. Entries are dereferenced after parsing, so
    // this cannot be used while an unreadable entry is stored.
    QStringList storedTitles()
    {
        QStringList list;
        for (const QString& text : reopenedPrefs().getStringList("tasks").value_or(QStringList()))
            list << Task::fromJson(text)->title;
        return list;
    }

    // Sends the context menu event straight to the card, with the same point given in card and in
    // screen coordinates. The options are then on top, ready for press().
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

    // Escape, going back and saving without a choice are tried in turn, and the dialog must
    // outlast all three.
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
    // Index 2 is the third stream in the list above. The same name must then appear on the page
    // and in the stored preference.
    box->setCurrentIndex(2);
    press(QStringLiteral("Save"));
    EXPECT_EQ(nav.top(), screen);
    EXPECT_EQ(screen->stream(), QStringLiteral("تقني رياضي"));
    EXPECT_EQ(reopenedPrefs().getString("specialty"), QStringLiteral("تقني رياضي"));

    screen->showAddTaskDialog();
    toolstest::settle();
    ASSERT_NE(form(), nullptr);
    // The add dialog offers the new stream's first subject, so the choice takes effect without
    // reopening the planner.
    EXPECT_EQ(form()->subjectBox()->currentText(), QStringLiteral("تكنولوجيا"));
}

TEST_F(PlannerFixture, StoredStreamOpensThePlannerDirectly)
{
    auto* screen = openPlanner(QStringLiteral("آداب و فلسفة"));
    EXPECT_EQ(nav.top(), screen);
    EXPECT_EQ(screen->stream(), QStringLiteral("آداب و فلسفة"));
}

TEST_F(PlannerFixture, UnknownStreamOffersNoSubjects)
{
    // This spelling differs from the planner's own by the hamza on one letter. Streams are matched
    // exactly, so it finds no subject list.
    auto* screen = openPlanner(QStringLiteral("لغات أجنبية"));   // the calculator's spelling
    screen->showAddTaskDialog();
    toolstest::settle();
    ASSERT_NE(form(), nullptr);
    // With no subjects the form has no subject box at all. Saving must cope with that and leave
    // the task's subject empty.
    EXPECT_EQ(form()->subjectBox(), nullptr);
    form()->dateField()->setText("2025-06-03");
    press(QStringLiteral("حفظ"));
    ASSERT_EQ(screen->tasks().size(), 1);
    EXPECT_EQ(screen->tasks()[0]->material, QString());
}

TEST_F(PlannerFixture, ProductivityOfTheSelectedDay)
{
    struct Case {
        const char* name;
        QList<Task> tasks;
        const char* expected;
    };
    // The figure is finished minutes over planned minutes of the selected day: 45 / (45 + 75) =
    // 37.50 %. If other days counted, the third case would give 675 / 750 = 90 %. A day whose
    // tasks have no length would divide zero by zero, and must show 0.00 whether or not the task
    // is done.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeTasks(c.tasks);
        auto* screen = openPlanner();
        // arg() replaces %1 and leaves the percent sign after it, so 37.50 becomes " 37.50% :
        // ...".
        EXPECT_EQ(screen->productivityText(), QStringLiteral(" %1% : الانتاجية اليومية").arg(c.expected));
        EXPECT_EQ(screen->findChild<QLabel*>("productivityText")->text(), screen->productivityText());
        // The page is closed before the next case stores its tasks, so each case is shown by a
        // newly opened planner.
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
    // No kind of study is selected at first. Saving in this state gives the task the default kind
    // checked further down.
    EXPECT_EQ(f->studyTypeBox()->currentIndex(), -1);

    toolstest::typeText(f->titleField(), QStringLiteral("تمارين الدوال"));
    toolstest::typeText(f->unitField(), QStringLiteral("الوحدة 2"));
    // Typed key by key, since setText() does not pass through a line edit's validator. The minus
    // is dropped and the 1 stays, so the duration becomes 1 h 15 min = 75 minutes.
    QTest::keyClicks(f->hoursField(), QStringLiteral("-1"));
    QTest::keyClicks(f->minutesField(), QStringLiteral("15"));
    EXPECT_EQ(f->hoursField()->text(), QStringLiteral("1")) << "no minus sign gets in";
    f->subjectBox()->setCurrentIndex(1);

    // An empty text, a word and a day that February does not have. After each refusal the very
    // same form must be on top with its text intact, and no task may have been added.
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
    const Task& t = *screen->tasks()[0];
    EXPECT_EQ(t.title, QStringLiteral("تمارين الدوال"));
    EXPECT_EQ(t.material, QStringLiteral("رياضيات"));
    EXPECT_EQ(t.chapter, QStringLiteral("الوحدة 2"));
    EXPECT_EQ(t.duration, 75min);
    EXPECT_EQ(t.studyType, QStringLiteral("دراسة درس")) << "the default kind";
    EXPECT_FALSE(t.isCompleted);
    EXPECT_EQ(t.accumulatedStudyTime, 0);
    EXPECT_TRUE(t.date == MicroDateTime(QDateTime(QDate(2025, 6, 3), QTime(0, 0), Qt::LocalTime)));
    // The new task's date is the selected day, so its card appears at once.
    EXPECT_EQ(cardTitles(screen), QStringList({"تمارين الدوال"}));
    EXPECT_EQ(storedTitles(), QStringList({"تمارين الدوال"}));

    screen->showAddTaskDialog();
    toolstest::settle();
    EXPECT_TRUE(form()->titleField()->text().isEmpty()) << "a new dialog starts empty";
    form()->titleField()->setText("later");
    form()->dateField()->setText("2025-06-05");
    // Index 2 is the third kind of study. An explicit choice must win over the default used for
    // the first task.
    form()->studyTypeBox()->setCurrentIndex(2);
    press(QStringLiteral("حفظ"));
    EXPECT_EQ(screen->tasks().size(), 2);
    EXPECT_EQ(screen->tasks()[1]->studyType, QStringLiteral("مراجعة و حفظ و تكرار"));
    EXPECT_EQ(cardTitles(screen), QStringList({"تمارين الدوال"})) << "another day's task is not shown";
}

TEST_F(PlannerFixture, DurationFieldsCountOnlyWholeNonNegativeNumbers)
{
    openPlanner()->showAddTaskDialog();
    toolstest::settle();
    struct Case {
        const char* hours;
        const char* minutes;
        std::chrono::minutes expected;
    };
    // A field that is not a whole number of zero or more counts as 0, and the other field still
    // counts: "-2" and "30" give 30 minutes, "1.5" and "10" give 10. Minutes above 59 are
    // accepted: 3 × 60 + 90 = 270.
    const Case cases[] = {
        {"1", "15", 75min}, {"", "", 0min}, {"0", "0", 0min},   {"-2", "30", 30min},
        {"2", "-5", 120min}, {"1.5", "10", 10min}, {"x", "5", 5min}, {"3", "90", 270min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hours) + "h " + c.minutes + "m");
        // setText() puts in texts that typing would not let through, so readDuration() is tested
        // on them as well.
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
    // The calendar widget itself is the top entry of the navigation stack, so the cast also proves
    // that the click opened it.
    auto* picker = qobject_cast<QCalendarWidget*>(nav.top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedDate(), QDate(2025, 6, 3)) << "starts at today";
    EXPECT_EQ(picker->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(picker->maximumDate(), QDate(2101, 1, 1));
    // Qt signals are public, so the test emits the calendar's own signal instead of searching its
    // grid for the cell of that day.
    Q_EMIT picker->clicked(QDate(2025, 7, 4));
    toolstest::settle();
    // Choosing a day closes the calendar and brings back the same form, with the day written in
    // the year-month-day form that saving accepts.
    EXPECT_EQ(form(), f);
    EXPECT_EQ(f->dateField()->text(), QStringLiteral("2025-07-04"));
}

TEST_F(PlannerFixture, EditingChangesTheTaskInPlace)
{
    Task old = makeTask("قديم", "2025-06-03", 75min, true);
    // A subject that the stream no longer offers. The box can show nothing for it, yet saving has
    // to keep it and not replace it with an empty text.
    old.material = QStringLiteral("مادة لم تعد في الشعبة");
    old.accumulatedStudyTime = 900;
    old.chapter = QStringLiteral("الوحدة 1");
    storeTasks({old});
    auto* screen = openPlanner();
    // Kept to prove later that saving changed this object in place. Other pages are handed the
    // same shared object, and a replacement would leave them with the old one.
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

    f->dateField()->setText("2025-06-08");
    // The picked day is compared with the task's stored date, not with the text in the field.
    // Picking 3 June therefore leaves 8 June standing, while 4 June is written.
    f->pickDate(QDate(2025, 6, 3));
    EXPECT_EQ(f->dateField()->text(), QStringLiteral("2025-06-08")) << "picking the stored day changes nothing";
    f->pickDate(QDate(2025, 6, 4));
    EXPECT_EQ(f->dateField()->text(), QStringLiteral("2025-06-04"));

    f->titleField()->setText(QStringLiteral("جديد"));
    // The hours field still holds 1, so the new duration is 60 minutes.
    f->minutesField()->setText("0");
    press(QStringLiteral("حفظ"));
    EXPECT_EQ(nav.top(), screen);
    ASSERT_EQ(screen->tasks().size(), 1);
    EXPECT_EQ(screen->tasks()[0], task) << "the same object";
    EXPECT_EQ(task->title, QStringLiteral("جديد"));
    EXPECT_EQ(task->material, QStringLiteral("مادة لم تعد في الشعبة"));
    EXPECT_EQ(task->duration, 60min);
    EXPECT_EQ(task->date.date(), QDate(2025, 6, 4));
    // The form has no field for completion or studied time, so both must come through the edit
    // unchanged.
    EXPECT_TRUE(task->isCompleted);
    EXPECT_EQ(task->accumulatedStudyTime, 900);
    EXPECT_TRUE(screen->cards().isEmpty()) << "moved to another day";
    EXPECT_EQ(storedTitles(), QStringList({"جديد"}));
}

TEST_F(PlannerFixture, TickAndDeleteAreSavedAtOnce)
{
    // Today's tasks last 30 and 90 minutes. Ticking the longer gives 90 / 120 = 75 %, and deleting
    // the other leaves 90 / 90 = 100 %. The third task belongs to another day and must stay in
    // storage without being counted.
    storeTasks({makeTask("a", "2025-06-03", 30min), makeTask("b", "2025-06-03", 90min),
                makeTask("c", "2025-06-01", 30min)});
    auto* screen = openPlanner();
    ASSERT_EQ(cardTitles(screen), QStringList({"a", "b"}));

    QTest::mouseClick(screen->cards().at(1)->checkButton(), Qt::LeftButton);
    toolstest::settle();
    EXPECT_TRUE(screen->tasks()[1]->isCompleted);
    EXPECT_EQ(screen->productivityText(), QStringLiteral(" 75.00% : الانتاجية اليومية"));
    EXPECT_TRUE(Task::fromJson(reopenedPrefs().getStringList("tasks")->at(1))->isCompleted);
    EXPECT_TRUE(screen->cards().at(1)->checkButton()->isChecked());

    // The cards are fetched again after each change, so no pointer from before the change is used.
    openOptions(screen->cards().at(0));
    press(QStringLiteral("حذف"));
    EXPECT_EQ(nav.top(), screen) << "no confirmation";
    EXPECT_EQ(cardTitles(screen), QStringList({"b"}));
    EXPECT_EQ(storedTitles(), QStringList({"b", "c"}));
    EXPECT_EQ(screen->productivityText(), QStringLiteral(" 100.00% : الانتاجية اليومية"));
}

TEST_F(PlannerFixture, TasksSurviveARestartAndABadEntryIsKept)
{
    // The second entry cannot be parsed. It gets no card, but its text must survive the next save.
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

    // Pointing the preferences at the same file again stands for a restart: the new page has to
    // rely on what was saved.
    toolkit::Preferences::useFile(prefs().path());
    auto* again = openPlanner();
    EXPECT_EQ(cardTitles(again), QStringList({"kept", "added"}));
    // Readable tasks are written first and the unreadable text after them, so it is now behind the
    // added task.
    EXPECT_EQ(reopenedPrefs().getStringList("tasks")->last(), QStringLiteral("{broken"));
}

TEST_F(PlannerFixture, DaysMatchInEveryTimeZone)
{
    // A task belongs to the day written in its date, without conversion between zones. For
    // example, 23:30 UTC on 1 June is already 00:30 on 2 June in Algiers, yet the task must be
    // listed under 1 June.
    const QList<Task> tasks = {
        makeTask("local midnight", "2025-06-01T00:00:00.000", 30min),
        makeTask("local last moment", "2025-06-01T23:59:59.999999", 30min),
        makeTask("UTC late evening", "2025-06-01T23:30:00Z", 30min),
        makeTask("UTC just after midnight", "2025-06-02T00:30:00Z", 30min),
        makeTask("next local day", "2025-06-02T00:00:00.000", 30min),
    };
    for (const char* zone : {"UTC", "Africa/Algiers", "America/Los_Angeles", "Pacific/Kiritimati", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        // Set before the page opens and in force until the end of the loop body, so the page lives
        // entirely within this zone.
        toolstest::ScopedTimeZone tz(zone);
        storeTasks(tasks);
        auto* screen = openPlanner();
        // The first day is chosen with a real click on the calendar and the second by calling the
        // handler directly. Both must filter the cards alike.
        QTest::mouseClick(screen->calendar()->dayButton(QDate(2025, 6, 1)), Qt::LeftButton);
        EXPECT_EQ(screen->selectedDay(), QDate(2025, 6, 1));
        EXPECT_EQ(cardTitles(screen), QStringList({"local midnight", "local last moment", "UTC late evening"}));
        screen->onDaySelected(QDate(2025, 6, 2));
        EXPECT_EQ(cardTitles(screen), QStringList({"UTC just after midnight", "next local day"}));
        nav.pop();
        toolstest::settle();
    }
}

TEST_F(PlannerFixture, WeekCalendarStartsOnSundayWithArabicNames)
{
    auto* screen = openPlanner();
    WeekCalendar* cal = screen->calendar();
    EXPECT_EQ(cal->weekStart(), QDate(2025, 6, 1));
    EXPECT_EQ(cal->weekStart().dayOfWeek(), Qt::Sunday);
    EXPECT_TRUE(cal->dayButton(QDate(2025, 6, 1))->text().startsWith(QStringLiteral("الأحد")));
    EXPECT_TRUE(cal->dayButton(QDate(2025, 6, 7))->text().startsWith(QStringLiteral("السبت")));
    // dayButton() knows just the seven days of the week on show. 8 June starts the next week, so
    // there is no button for it yet.
    EXPECT_EQ(cal->dayButton(QDate(2025, 6, 8)), nullptr);

    QTest::mouseClick(cal->findChild<QToolButton*>("nextWeek"), Qt::LeftButton);
    EXPECT_EQ(cal->weekStart(), QDate(2025, 6, 8));
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 6, 3)) << "turning the week does not select a day";

    // 1 January 2020 is a Wednesday, so its week starts on 29 December 2019. The days before the
    // year's start are shown but disabled, and there is no turning further back. The week of 31
    // December 2030 mirrors this at the other end.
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
    // A plain left click opens the stopwatch, while the options come through the context menu
    // event. The page is popped again so that the planner's own menu can be used next.
    QTest::mouseClick(screen->cards().at(0), Qt::LeftButton);
    toolstest::settle();
    ASSERT_NE(topPageAs<StudySessionScreen>(), nullptr);
    nav.pop();
    toolstest::settle();

    auto* menuButton = screen->findChild<QToolButton*>("taskMenuButton");
    ASSERT_NE(menuButton, nullptr);
    const auto actions = menuButton->menu()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Statistics"));
    // The action is triggered directly, without opening the menu on screen.
    actions[0]->trigger();
    toolstest::settle();
    auto* stats = topPageAs<StatisticsPage>();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->tasksInRange().value(0), screen->tasks().at(0)) << "the planner's own task objects";
    // The page's charts load their module once it is drawn, and then show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stats->findChild<QGraphicsView*>() != nullptr; }, 5000));
}

TEST_F(PlannerFixture, RenamingATaskTakesItsStopwatchTimeAlong)
{
    struct Case {
        const char* name;
        std::optional<qint64> underNewTitle;   // time already stored under the new title
        bool twinKeepsOldTitle;                // another task shares the old title
        qint64 expectedNew;
        std::optional<qint64> expectedOld;
    };
    // The old title has 600 seconds. They move to the new title, or are added to what is there:
    // 120 + 600 = 720. When another task still uses the old title, the value is copied and the old
    // entry stays, because both tasks had been counting on it.
    const Case cases[] = {
        {"moved", std::nullopt, false, 600, std::nullopt},
        {"added to the new title's time", 120, false, 720, std::nullopt},
        {"shared counter stays for the twin", std::nullopt, true, 600, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one set of preferences, so keys left by the previous case are removed
        // first. A leftover time under the new title would be added in.
        for (const QString& key : prefs().keys())
            prefs().remove(key);
        QList<Task> tasks = {makeTask("قديم", "2025-06-03", 30min)};
        if (c.twinKeepsOldTitle)
            tasks << makeTask("قديم", "2025-06-04", 30min);
        storeTasks(tasks);
        // The key is written out in full, so this test also fixes its form: session_ followed by
        // the title.
        prefs().setInt("session_قديم", 600);
        if (c.underNewTitle)
            prefs().setInt("session_جديد", *c.underNewTitle);
        auto* screen = openPlanner();

        openOptions(screen->cards().at(0));
        press(QStringLiteral("تعديل"));
        ASSERT_NE(form(), nullptr);
        form()->titleField()->setText(QStringLiteral("جديد"));
        press(QStringLiteral("حفظ"));
        ASSERT_EQ(nav.top(), screen);
        EXPECT_EQ(reopenedPrefs().getInt("session_جديد"), c.expectedNew);
        EXPECT_EQ(reopenedPrefs().getInt("session_قديم"), c.expectedOld);

        // The stopwatch of the renamed task resumes from the moved time.
        QTest::mouseClick(screen->cards().at(0), Qt::LeftButton);
        toolstest::settle();
        auto* stopwatch = topPageAs<StudySessionScreen>();
        ASSERT_NE(stopwatch, nullptr);
        EXPECT_EQ(stopwatch->shownValue(), c.expectedNew);
        // The first call closes the stopwatch and the second the planner, so the next case starts
        // without them.
        nav.pop();
        nav.pop();
        toolstest::settle();
    }
}

TEST_F(PlannerFixture, ARefusedSaveSaysWhyAndTheDialogStays)
{
    storeTasks({makeTask("a", "2025-06-03", 30min)});
    auto* screen = openPlanner();
    const QString noDate = QStringLiteral("اختر تاريخ المهمة");
    const QString badForm =
        QStringLiteral("اكتب التاريخ على الشكل سنة-شهر-يوم، مثل ") + bidi::isolateNumber(QStringLiteral("2025-06-01"));
    struct Case {
        const char* date;
        QString message;
    };
    // Blanks alone count as no date and ask for one. The other two texts get the message about the
    // form, even 2025-02-30, which has the right shape but names no real day.
    const Case cases[] = {{"", noDate}, {"   ", noDate}, {"03/06/2025", badForm}, {"2025-02-30", badForm}};
    // Adding and editing must refuse in the same way. The edit round opens the stored task, which
    // has a valid date until the test overwrites it.
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "edit dialog" : "add dialog");
        if (editing) {
            openOptions(screen->cards().at(0));
            press(QStringLiteral("تعديل"));
        } else {
            screen->showAddTaskDialog();
            toolstest::settle();
        }
        TaskForm* f = form();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->dateMessage().isEmpty()) << "no message before a save";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.date);
            f->dateField()->setText(QString::fromUtf8(c.date));
            press(QStringLiteral("حفظ"));
            ASSERT_EQ(form(), f) << "the dialog stays";
            EXPECT_EQ(f->dateMessage(), c.message);
            EXPECT_TRUE(f->findChild<QLabel*>("dateMessage")->isVisible());
        }
        // The example date reads left to right inside the Arabic message:
        // its year stands left of its day.
        const QLabel* message = f->findChild<QLabel*>("dateMessage");
        // The text is laid out again with the label's font and direction, because positions inside
        // a line cannot be read from the label itself.
        QTextLayout layout(message->text(), message->font());
        QTextOption option;
        option.setTextDirection(message->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough for the message to stay on one line, so the two positions can be compared.
        line.setLineWidth(4000);
        layout.endLayout();
        const int year = int(message->text().indexOf(QStringLiteral("2025")));
        const int day = int(message->text().lastIndexOf(QStringLiteral("01")));
        // Both positions lie inside a number, between its digits, and not at its edge, where text
        // of opposite directions meets and the place is ambiguous. A smaller x is further left.
        EXPECT_LT(line.cursorToX(year + 2), line.cursorToX(day + 1));

        // This text is no valid date either. Changing the field is enough to clear the message,
        // and the date is judged again at the next save.
        f->dateField()->setText("2025-06-0");
        EXPECT_TRUE(f->dateMessage().isEmpty()) << "typing clears the message";
        // Cancelling drops the form's contents, so after both rounds the stored list still holds
        // just the first task.
        press(QStringLiteral("الغاء"));
    }
    EXPECT_EQ(storedTitles(), QStringList({"a"}));
    EXPECT_EQ(screen->tasks().size(), 1);
}

TEST_F(PlannerFixture, TheStreamDialogSaysAStreamIsNeeded)
{
    openPlanner(QString());
    QWidget* dialog = nav.top();
    auto* message = dialog->findChild<QLabel*>("specialtyMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isVisible());
    press(QStringLiteral("Save"));
    EXPECT_EQ(nav.top(), dialog);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Please choose your specialty first."));
    // A combo box reports a change when its index really moves, so this relies on the box starting
    // with nothing chosen: going from -1 to 0 is a change.
    dialog->findChild<QComboBox*>("specialtyBox")->setCurrentIndex(0);
    EXPECT_FALSE(message->isVisible()) << "choosing clears it";
}

TEST_F(PlannerFixture, TheDatePickerIsAMirroredDialogWithoutWeekendColours)
{
    openPlanner()->showAddTaskDialog();
    toolstest::settle();
    QTest::mouseClick(form()->dateField(), Qt::LeftButton);
    toolstest::settle();
    auto* picker = qobject_cast<QCalendarWidget*>(nav.top());
    ASSERT_NE(picker, nullptr);
    EXPECT_LT(picker->width(), nav.width() / 2 + 100) << "a dialog, not the whole window";
    EXPECT_LT(picker->height(), nav.height() / 2);
    EXPECT_EQ(picker->firstDayOfWeek(), Qt::Sunday);

    // Right to left: Sunday's column is drawn at the right end, Saturday's at the left.
    auto* grid = picker->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    // The grid is found by the object name that Qt gives its inner table. Under another name the
    // test stops here instead of using a null pointer.
    ASSERT_NE(grid, nullptr);
    // Row 0 holds the day names. Column numbers stay the same in a mirrored view, so Sunday is
    // column 0 either way, and visualRect() tells where it is really drawn.
    const QRect sunday = grid->visualRect(grid->model()->index(0, 0));
    const QRect saturday = grid->visualRect(grid->model()->index(0, 6));
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0)).toString(),
              QLocale(QStringLiteral("ar_SA")).dayName(Qt::Sunday, QLocale::ShortFormat));
    EXPECT_GT(sunday.left(), saturday.left());
    EXPECT_GT(sunday.center().x(), grid->viewport()->width() / 2);

    // No day of the week is coloured apart from the others.
    const QTextCharFormat weekday = picker->weekdayTextFormat(Qt::Wednesday);
    // Wednesday serves as the ordinary weekday. By default QCalendarWidget colours Saturday and
    // Sunday, and Friday is checked with them.
    for (Qt::DayOfWeek d : {Qt::Friday, Qt::Saturday, Qt::Sunday})
        EXPECT_EQ(picker->weekdayTextFormat(d).foreground(), weekday.foreground()) << d;
}

// The horizontal span of the pixels of `area` that differ from its most common
// colour (its background): {first, last} x, or {-1, -1} when nothing is drawn.
static std::pair<int, int> inkSpan(const QImage& image, const QRect& area)
{
    // Counts how often each colour occurs in the area. The area must lie inside the image, since
    // each of its pixels is read.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    // Picks the most frequent colour. Text covers less of a row than the space around it, so this
    // finds the background without knowing the theme.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) != background) {
                // Columns are visited from left to right: the first one with a differing pixel is
                // kept, and last moves on with each further one. Marks in columns 12 to 40 give
                // {12, 40}.
                if (first < 0)
                    first = x;
                last = x;
                // One differing pixel is enough for a column, so the rest of it is skipped.
                break;
            }
    return {first, last};
}

TEST_F(PlannerFixture, OpenDropDownListsOfArabicPagesStandAtTheRight)
{
    Task physics = makeTask("b", "2025-06-03", 30min);
    physics.material = QStringLiteral("فيزياء");
    storeTasks({makeTask("a", "2025-06-03", 30min), physics});
    // Each function opens its page and returns the box to test, so the loop can treat the three
    // pages alike.
    struct Case {
        const char* name;
        std::function<QComboBox*()> open;
    };
    const Case cases[] = {
        {"planner's subject", [&] {
             openPlanner()->showAddTaskDialog();
             toolstest::settle();
             return form()->subjectBox();
         }},
        {"statistics' subject", [&] { return push(new StatisticsPage(openPlanner()->tasks()))->materialBox(); }},
        {"self-test's unit", [&] { return static_cast<QComboBox*>(push(new datestest)->choiceBox(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* box = c.open();
        ASSERT_NE(box, nullptr);
        // The direction of the box alone is not enough: its list is a separate popup, which is why
        // the drawn rows are examined below.
        ASSERT_EQ(box->layoutDirection(), Qt::RightToLeft);
        // The list has to be on screen and settled before its picture is taken.
        box->showPopup();
        toolstest::settle();
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(list->isVisible());
        const QImage drawn = list->viewport()->grab().toImage();
        // The picture is in device pixels while visualRect() uses logical ones. At a ratio of 2, a
        // row 30 high covers 60 pixel lines.
        const qreal scale = drawn.devicePixelRatio();
        const QRect row = list->visualRect(list->model()->index(1, 0));   // not the current item
        const QRect inPixels(row.topLeft() * scale, row.size() * scale);
        // The margins keep the row's own edges from being taken for text.
        const auto [first, last] = inkSpan(drawn, inPixels.adjusted(4, 2, -4, -2));
        ASSERT_GE(first, 0) << "the item is drawn";
        // For a row 200 pixels wide, the text must reach beyond x = 150, and by the next check it
        // must start beyond x = 50. Text standing at the left would fail both.
        EXPECT_GT(last, inPixels.left() + inPixels.width() * 3 / 4) << "the text ends at the right";
        EXPECT_GT(first, inPixels.left() + inPixels.width() / 4) << "and does not start at the left";
        box->hidePopup();
        toolstest::settle();
    }
}

TEST_F(PlannerFixture, AtNarrowWidthsTheWeekStripShowsWholeDayNames)
{
    // The narrow width must lead to shortened day names, the wide one to names as Qt spells them.
    for (int width : {320, 800}) {
        SCOPED_TRACE(width);
        // Resized before the planner opens, so the strip is laid out for this width from the
        // start.
        nav.resize(width, 900);
        auto* screen = openPlanner();
        toolstest::settle();
        for (int i = 0; i < 7; ++i) {
            const QDate day = screen->calendar()->weekStart().addDays(i);
            QToolButton* button = screen->calendar()->dayButton(day);
            // The button's text has several lines, and the first one is the day's name.
            const QString name = button->text().section(QLatin1Char('\n'), 0, 0);
            QFont f = button->font();
            f.setPixelSize(14);
            // The name is measured at 14 pixels and must leave 12 pixels of the button's width
            // free.
            EXPECT_LE(QFontMetrics(f).horizontalAdvance(name), button->width() - 12) << name.toStdString();
            const QString full = QLocale(QStringLiteral("ar_SA")).dayName(day.dayOfWeek(), QLocale::LongFormat);
            // Below 400 the text may be an abbreviation, so the tooltip has to give the full name.
            // At the wider size the text itself must match the full name from its first letter.
            if (width < 400)
                EXPECT_EQ(button->toolTip(), full) << "the whole name on hovering a shortened one";
            else
                EXPECT_TRUE(full.startsWith(name)) << name.toStdString();
        }
        nav.pop();
        toolstest::settle();
    }
}

TEST_F(PlannerFixture, ACardWithEmptyFieldsShowsEveryLabelWhole)
{
    Task bare = makeTask("بلا وحدة", "2025-06-03", 75min);
    bare.chapter.clear();
    Task none = bare;
    none.material.clear();
    // The first task lacks its unit, the second its subject as well. The unit's label has to
    // appear in both, although nothing follows it.
    for (const Task& t : {bare, none}) {
        SCOPED_TRACE(t.material.toStdString());
        // The card is built on its own, without a planner around it, and is destroyed at the end
        // of the loop body.
        TaskCard card(std::make_shared<Task>(t));
        card.resize(420, card.sizeHint().height());
        card.show();
        toolstest::settle();
        auto* details = card.findChild<QLabel*>("taskDetails");
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(details->text().contains(QStringLiteral("الوحدة:")));
        // Drawn right to left, the lines end at the label's right side: the
        // first letter of each must not touch (and be cut by) that edge.
        QImage drawn(details->size(), QImage::Format_ARGB32);
        // Starting from a transparent image, and rendering without the window background, leaves
        // the letters as the pixels with some opacity.
        drawn.fill(Qt::transparent);
        details->render(&drawn, {}, {}, QWidget::DrawChildren);
        int rightmost = -1;
        // Each row is searched from the right edge and no further than the best column so far, so
        // rightmost ends as the furthest column that any row touches.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = drawn.width() - 1; x > rightmost; --x)
                if (qAlpha(drawn.pixel(x, y)) > 0) {
                    rightmost = x;
                    break;
                }
        ASSERT_GE(rightmost, 0);
        // The last column must stay empty: in a label 300 pixels wide, column 298 is the furthest
        // a letter may reach.
        EXPECT_LT(rightmost, drawn.width() - 1) << "a letter runs into the label's edge";
    }
}
