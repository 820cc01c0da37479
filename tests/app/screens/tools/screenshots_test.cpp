// Pictures of the study tools for a person to look at: written only when
// VELNOR_SHOTS_DIR names a folder; what each page holds is checked always.
#include "screens/dates_home/datestest.h"
#include "screens/dates_home/revision_dates.h"
#include "screens/studymang/statistics_page.h"
#include "screens/studymang/study_pie.h"
#include "screens/studymang/task_form.h"
#include "screens/studymang/task_screen.h"
#include "screens/tools/grade_calculation_screen.h"
#include "screens/tools/study_tools_page.h"
#include "screenshot_fixture.h"
#include "tools_test_support.h"
#include "toolkit/dialogs.h"
#include "toolkit/dismissible.h"
#include "toolkit/fonts.h"
#include "toolkit/page_view.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "wait_for.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Drives the pages inside the fixture's navigator and hands pictures of them to the screenshot
// fixture. The assertions along the way also make sure that a step has taken effect before the
// next one relies on it.
class ToolShots : public testing_support::ScreenshotFixture<toolstest::ToolsFixture> {
protected:
    // The base set-up runs first because nav and prefs() are used right after it. A stored
    // specialty keeps the stream dialog from opening over the planner; RefusalsSayWhy removes it
    // to get that dialog.
    void SetUp() override
    {
        ScreenshotFixture::SetUp();
        nav.resize(480, 860);
        prefs().setString("specialty", QStringLiteral("علوم تجريبية"));
    }

    void save(const QString& name)
    {
        // Six rounds of settling with 20 ms waits give layouts and short animations at least 120
        // ms before the picture is taken.
        for (int i = 0; i < 6; ++i) {
            toolstest::settle();
            QTest::qWait(20);
        }
        // The whole navigator is grabbed, so open dialogs are in the picture too.
        grabInto(&nav, name);
    }

    // Pops down to the root page, which stays, so that the next page starts from the same place as
    // in a new test.
    void clear()
    {
        while (nav.depth() > 1)
            nav.pop();
        toolstest::settle();
    }

    // Fills in a task with a fixed date, duration and study type; callers vary just what their
    // picture needs. `seconds` is the time already studied, which the statistics chart draws.
    static Task task(const QString& title, const QString& material, const QString& chapter, qint64 seconds)
    {
        Task t;
        t.title = title;
        t.material = material;
        t.chapter = chapter;
        t.duration = 75min;
        t.date = *parseIsoDateTime(QStringLiteral("2025-06-03"));
        t.studyType = QStringLiteral("حل تمارين");
        t.accumulatedStudyTime = seconds;
        return t;
    }

    // Writes the tasks as JSON texts into the preferences. Call it before the planner is pushed,
    // so that they are there when it opens.
    void storeTasks(const QList<Task>& tasks)
    {
        QStringList texts;
        for (const Task& t : tasks)
            texts << t.toJson();
        prefs().setStringList("tasks", texts);
    }

    // Drags the card from right to left, stopping 20 px short of each edge. On a card 440 px wide
    // the pointer goes from 420 to 20 in eight moves of 50 px, so the card sees a drag and not a
    // single jump. The animation time is set to 0 to avoid waiting for the slide.
    static void swipe(toolkit::Dismissible* card)
    {
        card->setAnimationDuration(0);
        const int y = card->height() / 2;
        const QPoint from(card->width() - 20, y), to(20, y);
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(card, from + (to - from) * i / 8);
        QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, to);
    }
};

} // namespace

TEST_F(ToolShots, RevisionListSwipes)
{
    const QString un = QStringLiteral("24 اكتوبر 1945");
    const QString yalta = QStringLiteral("4 فيفري 1945 - 11 فيفري 1945");
    prefs().setStringList("revisionList", {un, yalta});
    auto* screen = push(new RevisionDates);
    save("01_revision_list_before");

    swipe(screen->cardFor(un));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toolkit::dialogButton(&nav, "لا") != nullptr; }));
    save("02_revision_list_confirmation");
    QTest::mouseClick(toolkit::dialogButton(&nav, "لا"), Qt::LeftButton);
    // Answering no must bring the card back to offset 0, with its entry still in the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cardFor(un)->offset() == 0; }));
    save("03_revision_list_after_no");

    // The card is looked up again by its key instead of keeping a pointer across the dialog.
    swipe(screen->cardFor(un));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toolkit::dialogButton(&nav, "نعم") != nullptr; }));
    QTest::mouseClick(toolkit::dialogButton(&nav, "نعم"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownKeys() == QStringList({yalta}); }));
    save("04_revision_list_after_yes");
}

TEST_F(ToolShots, PlannerAndStatistics)
{
    // 30 s and 970 s make 1000 s in all, so the first subject gets a slice of 3 percent. Its empty
    // chapter also gives the card without a unit.
    storeTasks({task(QStringLiteral("تمارين الدوال"), QStringLiteral("رياضيات"), QString(), 30),
                task(QStringLiteral("درس الوراثة"), QStringLiteral("علوم"), QStringLiteral("الوحدة 2"), 970)});
    auto* planner = push(new TaskScreen);
    save("05_task_card_without_unit");

    planner->showAddTaskDialog();
    toolstest::settle();
    auto* form = nav.top()->findChild<TaskForm*>();
    ASSERT_NE(form, nullptr);
    form->dateField()->setText(QStringLiteral("03/06/2025"));
    QTest::mouseClick(toolkit::dialogButton(&nav, QStringLiteral("حفظ")), Qt::LeftButton);
    save("06_task_dialog_bad_date");
    // The same form is used again here, so the dialog must still be open after the attempt to
    // save.
    QTest::mouseClick(form->dateField(), Qt::LeftButton);
    save("07_date_picker");
    // The picker lies above the dialog, so it is popped first.
    nav.pop();   // the picker
    nav.pop();   // the dialog
    toolstest::settle();

    auto* statistics = push(new StatisticsPage(planner->tasks()));
    // The chart is not there at once, so the picture waits until it reports being shown.
    ASSERT_TRUE(WaitFor([statistics] { return statistics->materialChart()->isChartShown(); }));
    toolstest::settle();
    save("08_pie_with_a_3_percent_slice");
}

TEST_F(ToolShots, ToolsPageAndCountdown)
{
    // One hour and 30 s after the start, which puts negative hours and seconds into the countdown
    // on a narrow page.
    clock.set(QDateTime(QDate(2025, 6, 9), QTime(9, 0, 30)));
    nav.resize(320, 900);
    push(new StudyToolsPage);
    save("09_tools_page_320px_after_the_start");
    clear();
    push(new TaskScreen);
    save("10_planner_320px");
}

TEST_F(ToolShots, FlashCardMovedByTheArrowKeys)
{
    auto* test = push(new datestest);
    test->choiceBox(0)->setCurrentIndex(0);
    test->choiceBox(1)->setCurrentIndex(1);
    QTest::mouseClick(test->startButton(), Qt::LeftButton);
    toolstest::settle();
    ASSERT_NE(test->pager(), nullptr);
    // Without an animation the pager is already on its new card when the next key arrives.
    test->pager()->setAnimationDuration(0);
    QTest::mouseClick(test->card(0), Qt::LeftButton, {}, QPoint(20, 20));
    // The keys go to whichever widget has the focus after the click on the card, looked up anew
    // for each press, so the picture also depends on the focus being in the right place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    save("11_flash_card_after_two_left_arrows");
}

TEST_F(ToolShots, RefusalsSayWhy)
{
    // This must come before the planner is pushed, as the stream dialog appears when no specialty
    // is stored.
    prefs().remove("specialty");
    push(new TaskScreen);
    QTest::mouseClick(toolkit::dialogButton(&nav, QStringLiteral("Save")), Qt::LeftButton);
    save("19_stream_dialog_save_without_choice");
    clear();

    auto* calculator = push(new GradeCalculationScreen(QStringLiteral("علوم تجريبية")));
    QLineEdit* field = calculator->gradeField(QStringLiteral("علوم طبيعية"));
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // The 2 is accepted and the 5 then empties the field, so the picture shows an empty field with
    // its message.
    QTest::keyClicks(field, QStringLiteral("25"));
    save("20_grade_outside_the_range");
}
