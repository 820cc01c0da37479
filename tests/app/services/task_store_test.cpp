/*
 * Checks that study tasks, their per-title counters and the chosen specialty survive being written
 * to the preferences file and read back. Most tests change a TaskStore or the raw keys, then open
 * the file afresh, so that the result does not rest on values still in memory. Loading keeps going
 * past entries it cannot read, and saving writes them back after the readable ones. If the stored
 * value is not a list at all, loading fails and saving is refused from then on.
 */
#include "common/log.h"
#include "services/task_store.h"
#include "tools_test_support.h"

using namespace std::chrono_literals;

namespace {

// Only the title and day vary; the remaining fields are filled so that the entry has what loading
// requires. The date is local midnight of that day.
Task makeStoredTask(const QString& title, QDate day = {2025, 6, 3})
{
    Task t;
    t.title = title;
    t.material = QStringLiteral("رياضيات");
    t.chapter = QStringLiteral("المتتاليات");
    t.duration = 45min;
    t.date = MicroDateTime(QDateTime(day, QTime(0, 0), Qt::LocalTime));
    t.studyType = QStringLiteral("دراسة درس");
    return t;
}

// Reduces a list to its titles so that content and order are compared in one check.
QStringList titles(const TaskList& tasks)
{
    QStringList list;
    for (const auto& t : tasks)
        list << t->title;
    return list;
}

} // namespace

using TaskStoreTest = toolstest::ToolsFixture;

TEST_F(TaskStoreTest, NothingStoredGivesAnEmptyList)
{
    TaskStore store;
    store.load();
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_FALSE(store.loadFailed());
    EXPECT_TRUE(store.save());
    // Saving an empty list must write an empty list, which is not the same as leaving the key
    // absent.
    EXPECT_EQ(prefs().getStringList("tasks"), QStringList());
}

TEST_F(TaskStoreTest, SavedTasksComeBackInOrderAfterARestart)
{
    TaskStore store;
    // Deliberately not in alphabetical order, so a load that sorted the tasks would fail.
    for (const char* title : {"ب", "أ", "ج"})
        store.tasks().append(std::make_shared<Task>(makeStoredTask(QString::fromUtf8(title))));
    store.tasks()[1]->isCompleted = true;
    store.tasks()[2]->accumulatedStudyTime = 125;
    ASSERT_TRUE(store.save());

    toolkit::Preferences::useFile(prefs().path());   // a new run reads the file again
    TaskStore reloaded;
    reloaded.load();
    EXPECT_EQ(titles(reloaded.tasks()), QStringList({"ب", "أ", "ج"}));
    EXPECT_TRUE(reloaded.tasks()[1]->isCompleted);
    EXPECT_EQ(reloaded.tasks()[2]->accumulatedStudyTime, 125);
    EXPECT_EQ(reloaded.tasks()[0]->duration, 45min);
}

TEST_F(TaskStoreTest, UnreadableEntriesAreSkippedLoggedAndNeverLost)
{
    const QString good1 = makeStoredTask("first").toJson();
    const QString good2 = makeStoredTask("second").toJson();
    // Two ways to be unreadable: text that is not JSON, and valid JSON that lacks the required
    // keys.
    const QStringList bad = {QStringLiteral("not json"), QStringLiteral("{\"title\":\"no other keys\"}")};
    prefs().setStringList("tasks", {good1, bad[0], good2, bad[1]});

    velnor::LogCapture log;
    TaskStore store;
    store.load();
    EXPECT_EQ(titles(store.tasks()), QStringList({"first", "second"}));
    EXPECT_EQ(store.unreadableCount(), 2);
    // The number is the zero-based position in the stored list: the bad entries sit at 1 and 3,
    // between and after the good ones.
    EXPECT_TRUE(log.contains("Error loading task 1")) << log.joined().toStdString();
    EXPECT_TRUE(log.contains("Error loading task 3")) << log.joined().toStdString();

    // Edits the list between load and save, so the unreadable entries must be kept apart from the
    // tasks: the file should hold second, third and then the two bad texts, four in all.
    store.tasks().removeFirst();
    store.tasks().append(std::make_shared<Task>(makeStoredTask("third")));
    ASSERT_TRUE(store.save());
    const QStringList stored = reopenedPrefs().getStringList("tasks").value_or(QStringList());
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored.mid(2), bad) << "the entries that could not be read are written back";
    TaskStore again;
    again.load();
    EXPECT_EQ(titles(again.tasks()), QStringList({"second", "third"}));
}

TEST_F(TaskStoreTest, AValueThatIsNotAListIsNeverOverwritten)
{
    // The text looks like a JSON list but is stored as a string, and the stored type is what
    // decides.
    prefs().setString("tasks", QStringLiteral("[\"something else\"]"));
    velnor::LogCapture log;
    TaskStore store;
    store.load();
    EXPECT_TRUE(store.loadFailed());
    EXPECT_TRUE(store.tasks().isEmpty());
    EXPECT_TRUE(log.contains("Error loading tasks"));

    store.tasks().append(std::make_shared<Task>(makeStoredTask("new")));
    // Even with a new task to store, saving must refuse, since writing would destroy a value that
    // was never understood.
    EXPECT_FALSE(store.save());
    EXPECT_EQ(reopenedPrefs().getString("tasks"), QStringLiteral("[\"something else\"]"));
}

TEST_F(TaskStoreTest, CounterKeysOfEveryTitleStayApart)
{
    // Titles with separators, dot segments or no text at all. If keys were treated as paths,
    // "a/../a" and "a" would end up sharing one counter.
    const QStringList titlesToKeep = {"", "a", "a/b", "a\\b", "../a", "a/../a", "tasks", "/", "\\", "الدرس/1"};
    qint64 value = 1;
    for (const QString& title : titlesToKeep) {
        // Each title gets its own pair of numbers, the second a hundred times the first: "a" is
        // second in the list and gets 2 and 200. Two keys that collided would show the wrong
        // number.
        prefs().setInt(TaskStore::sessionKey(title), value);
        prefs().setInt(TaskStore::accumulatedKey(title), value * 100);
        ++value;
    }
    prefs().setStringList("tasks", {});
    EXPECT_EQ(TaskStore::sessionKey(""), QStringLiteral("session_"));
    EXPECT_EQ(TaskStore::accumulatedKey("x/y"), QStringLiteral("accumulated_x/y"));

    const toolkit::Preferences disk = reopenedPrefs();
    // Restarts the numbering; the loop must go through the titles in the same order as the one
    // that wrote them.
    value = 1;
    for (const QString& title : titlesToKeep) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(disk.getInt(TaskStore::sessionKey(title)), value);
        EXPECT_EQ(disk.getInt(TaskStore::accumulatedKey(title)), value * 100);
        ++value;
    }
    EXPECT_EQ(disk.getStringList("tasks"), QStringList());
}

TEST_F(TaskStoreTest, SpecialtyIsKeptAsText)
{
    EXPECT_FALSE(TaskStore::loadSpecialty().has_value());
    TaskStore::saveSpecialty(QStringLiteral("تقني رياضي"));
    EXPECT_EQ(reopenedPrefs().getString("specialty"), QStringLiteral("تقني رياضي"));
    EXPECT_EQ(TaskStore::loadSpecialty(), QStringLiteral("تقني رياضي"));
}
