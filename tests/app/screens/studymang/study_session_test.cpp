/*
 * Drives the study stopwatch page by hand: a fixture puts a task in a shared store, pushes the
 * page onto the navigation stack and calls its tick function once per simulated second. Two
 * numbers are followed through each visit: the stopwatch value, stored under a key made from the
 * task's title, and the total study time held by the task itself. The tests compare what the page
 * shows, what the task object holds and what preferences give back when reopened. After a page is
 * left, settle() has to run before the results are checked.
 */
#include "screens/studymang/study_session_screen.h"
#include "tools_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with an empty store of its own.
// Pages opened through open() share that store.
struct StopwatchFixture : toolstest::ToolsFixture {
    std::shared_ptr<TaskStore> store = std::make_shared<TaskStore>();

    // Returns the same object the store holds, so a test sees changes the page makes to it. Tasks
    // are appended, so the first one added has index 0 in the list, which storedStudyTime() relies
    // on.
    std::shared_ptr<Task> addTask(const QString& title, qint64 studied = 0)
    {
        auto t = std::make_shared<Task>();
        t->title = title;
        t->material = QStringLiteral("فيزياء");
        t->chapter = QStringLiteral("الميكانيك");
        t->duration = 90min;
        t->date = MicroDateTime(QDateTime(QDate(2025, 6, 3), QTime(0, 0), Qt::LocalTime));
        t->studyType = QStringLiteral("دراسة درس");
        t->accumulatedStudyTime = studied;
        store->tasks().append(t);
        return t;
    }

    StudySessionScreen* open(const std::shared_ptr<Task>& task) { return push(new StudySessionScreen(task, store)); }

    // One call to updateTimer() stands for one second. An hour of study is therefore tested
    // without waiting for a clock.
    static void run(StudySessionScreen* s, int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            s->updateTimer();
    }

    std::optional<qint64> stored(const QString& key) { return reopenedPrefs().getInt(key); }

    // Both the stored list and the parsed task are dereferenced unchecked, so call this only once
    // the task list has been saved with a readable entry at this index.
    qint64 storedStudyTime(int index)
    {
        return Task::fromJson(reopenedPrefs().getStringList("tasks")->at(index))->accumulatedStudyTime;
    }
};

} // namespace

TEST_F(StopwatchFixture, ShowsTheTaskAndCountsWhileRunning)
{
    auto task = addTask(QStringLiteral("الحركة المستقيمة"));
    auto* s = open(task);
    EXPECT_EQ(nav.top()->findChild<QLabel*>("appBarTitle")->text(), QStringLiteral("Study Session"));
    QStringList labels, values;
    for (QLabel* l : s->findChildren<QLabel*>("infoLabel"))
        labels << l->text();
    for (QLabel* l : s->findChildren<QLabel*>("infoValue"))
        values << l->text();
    EXPECT_EQ(labels, QStringList({":المهمة", ":المادة", ":الوحدة", ":المدة المحددة للمهمة"}));
    EXPECT_EQ(values, QStringList({"الحركة المستقيمة", "فيزياء", "الميكانيك", "1h 30m"}));
    EXPECT_EQ(s->clockText(), QStringLiteral("0h 0m 0s"));
    EXPECT_EQ(s->startPauseButton()->text(), QStringLiteral("بدء الدراسة"));

    run(s, 5);
    EXPECT_EQ(s->shownValue(), 0) << "stopped: ticks count nothing";
    EXPECT_FALSE(stored(TaskStore::sessionKey(task->title)).has_value()) << "and store nothing";

    QTest::mouseClick(s->startPauseButton(), Qt::LeftButton);
    EXPECT_EQ(s->startPauseButton()->text(), QStringLiteral("استراحة"));
    run(s, 3725);
    // 3725 seconds are 1 × 3600 + 2 × 60 + 5.
    EXPECT_EQ(s->clockText(), QStringLiteral("1h 2m 5s"));
    EXPECT_EQ(stored(TaskStore::sessionKey(task->title)), 3725);

    // The same button pauses. The ten ticks that follow must leave the value where it was.
    QTest::mouseClick(s->startPauseButton(), Qt::LeftButton);
    run(s, 10);
    EXPECT_EQ(s->shownValue(), 3725);
    EXPECT_EQ(s->startPauseButton()->text(), QStringLiteral("بدء الدراسة"));
}

TEST_F(StopwatchFixture, ResumesFromTheStoredValueAndResetsToIt)
{
    auto task = addTask("t");
    prefs().setInt(TaskStore::sessionKey("t"), 600);
    auto* s = open(task);
    EXPECT_EQ(s->shownValue(), 600);
    EXPECT_FALSE(s->isRunning());
    EXPECT_EQ(s->clockText(), QStringLiteral("0h 10m 0s"));

    s->startTimer();
    run(s, 42);
    QTest::mouseClick(s->resetButton(), Qt::LeftButton);
    EXPECT_EQ(s->shownValue(), 600) << "back to the value it opened with, not to zero";
    EXPECT_FALSE(s->isRunning());
    // The last of the 42 ticks stored 600 + 42 = 642. Resetting changes the shown value but leaves
    // that entry alone.
    EXPECT_EQ(stored(TaskStore::sessionKey("t")), 642) << "nothing stored until the next tick";
}

TEST_F(StopwatchFixture, AVisitAddsItsOwnTimeExactlyOnce)
{
    // The action gets the fixture as well as the page, because the last case leaves through the
    // navigation stack and not through a button.
    struct Case {
        const char* name;
        std::function<void(StopwatchFixture&, StudySessionScreen*)> leave;
    };
    const QList<Case> cases = {
        {"end button", [](StopwatchFixture&, StudySessionScreen* s) { QTest::mouseClick(s->endButton(), Qt::LeftButton); }},
        {"end button while running",
         [](StopwatchFixture&, StudySessionScreen* s) {
             // The loop has already stopped the timer, so it is started again to leave while it is
             // running. No tick follows, so the expected 30 seconds stay the same.
             s->startTimer();
             QTest::mouseClick(s->endButton(), Qt::LeftButton);
         }},
        {"back arrow", [](StopwatchFixture&, StudySessionScreen* s) {
             QTest::mouseClick(s->appBar()->backButton(), Qt::LeftButton);
         }},
        {"page removed", [](StopwatchFixture& f, StudySessionScreen*) { f.nav.pop(); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index serves twice: it makes the title, and so the preference keys, different for
        // each case, and it is the task's position in the growing store.
        auto task = addTask(QStringLiteral("task %1").arg(index), 1000);
        // The total (1000) and the resumed value (600) differ on purpose: adding the whole shown
        // value would give 1630 instead of 1030.
        prefs().setInt(TaskStore::sessionKey(task->title), 600);
        // A QPointer turns null when its object is destroyed, so it can still be asked after the
        // page has gone.
        QPointer<StudySessionScreen> s = open(task);
        s->startTimer();
        run(s, 30);
        s->stopTimer();
        c.leave(*this, s);
        toolstest::settle();
        EXPECT_TRUE(s.isNull()) << "the page is closed";
        EXPECT_EQ(task->accumulatedStudyTime, 1030) << "only this visit's 30 seconds are added";
        EXPECT_EQ(stored(TaskStore::sessionKey(task->title)), 630);
        EXPECT_EQ(stored(TaskStore::accumulatedKey(task->title)), 1030);
        EXPECT_EQ(storedStudyTime(index), 1030) << "the task list is saved when the page closes";
        ++index;
    }
}

TEST_F(StopwatchFixture, EndingAtOnceAddsNothing)
{
    auto task = addTask("t", 600);
    prefs().setInt(TaskStore::sessionKey("t"), 600);
    QTest::mouseClick(open(task)->endButton(), Qt::LeftButton);
    toolstest::settle();
    EXPECT_EQ(task->accumulatedStudyTime, 600) << "the ten minutes it resumed from were counted before";
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(StopwatchFixture, TwoVisitsAddUpToTheTimeStudied)
{
    auto task = addTask("t");
    auto* first = open(task);
    first->startTimer();
    run(first, 600);
    first->endSession();
    toolstest::settle();

    auto* second = open(task);
    // The second visit opens at 600 and ends at 900, so it adds 300. Counting its full value would
    // make the total 1500.
    EXPECT_EQ(second->shownValue(), 600);
    second->startTimer();
    run(second, 300);
    second->endSession();
    toolstest::settle();
    EXPECT_EQ(task->accumulatedStudyTime, 900) << "10 + 5 minutes";
    EXPECT_EQ(stored(TaskStore::sessionKey("t")), 900);
}

TEST_F(StopwatchFixture, TasksWithTheSameTitleShareTheStopwatch)
{
    // The session key is built from the title alone, so the second task opens at the 20 seconds
    // counted for the first.
    auto a = addTask("same");
    auto b = addTask("same");
    auto* s = open(a);
    s->startTimer();
    run(s, 20);
    s->endSession();
    toolstest::settle();
    EXPECT_EQ(open(b)->shownValue(), 20);
}

TEST_F(StopwatchFixture, WorksWithoutATaskList)
{
    auto task = std::make_shared<Task>();
    task->title = "alone";
    // Without a store the visit still adds its time to the task object, but no task list is
    // written.
    QPointer<StudySessionScreen> s = push(new StudySessionScreen(task));
    s->startTimer();
    run(s, 3);
    nav.pop();
    toolstest::settle();
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(task->accumulatedStudyTime, 3);
    EXPECT_FALSE(reopenedPrefs().contains("tasks"));
}
