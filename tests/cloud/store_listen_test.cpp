/*
 * Checks when listeners on documents and queries fire, and when they stop. Callbacks append to
 * local lists or counters, and waitUntil waits for the expected state. Where nothing more should
 * arrive, the test lets the event loop run for a further 250 ms and then checks that the count has
 * not grown. Writes come from the same store, from a second store on the same project and from
 * another process.
 */
#include "store_fixture.h"

#include <QProcess>
#include <QTest>
#include "test_paths.h"

using testing_support::waitUntil;

namespace {

struct DocEvents {
    QList<cloud::DocumentSnapshot> snapshots;
    QStringList errors;
};

} // namespace

TEST_F(StoreTest, DocumentListenerSeesFirstStateThenEachChange)
{
    // Declared before the handle, so the listener is gone before the list its callback writes to.
    DocEvents ev;
    auto reg = store->doc("l/1").snapshots(nullptr, [&](const cloud::DocumentSnapshot& s) { ev.snapshots << s; });
    ASSERT_TRUE(waitUntil([&] { return ev.snapshots.size() == 1; }));
    // A missing document still gives a first event, with a snapshot that does not exist.
    EXPECT_FALSE(ev.snapshots[0].exists());

    set("l/1", {{"v", 1}});
    ASSERT_TRUE(waitUntil([&] { return ev.snapshots.size() == 2; }));
    EXPECT_EQ(ev.snapshots[1].get("v"), Value(1));

    set("l/other", {{"v", 1}}); // another document: no event
    update("l/1", {{"v", 2}});
    cloud::blockingWait(store->doc("l/1").del());
    // The update and the delete follow each other closely, so the listener may report them as one
    // change. The wait is therefore for the final state, a missing document after at least three
    // events, and not for exactly four.
    ASSERT_TRUE(waitUntil([&] { return ev.snapshots.size() >= 3 && !ev.snapshots.back().exists(); }));
    // Lets late events arrive, so that the count taken below is settled and a stray event for
    // l/other would show in the ids.
    QTest::qWait(250);
    for (const auto& s : ev.snapshots)
        EXPECT_EQ(s.id(), "1");

    const qsizetype before = ev.snapshots.size();
    reg.remove();
    set("l/1", {{"v", 3}});
    QTest::qWait(250);
    EXPECT_EQ(ev.snapshots.size(), before);
}

TEST_F(StoreTest, QueryListenerFollowsMembershipAndIgnoresOtherCollections)
{
    QList<QStringList> pages;
    // The true asks for descending order, so the newest t comes first.
    auto reg = store->collection("feed").where("country", "==", "DZ").orderBy("t", true).limit(2).snapshots(
        nullptr, [&](const cloud::QuerySnapshot& s) {
            QStringList ids;
            for (const auto& d : s.docs())
                ids << d.id();
            pages << ids;
        });
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    EXPECT_TRUE(pages[0].isEmpty());

    set("feed/a", {{"country", "DZ"}, {"t", 1}});
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 2; }));
    set("elsewhere/x", {{"country", "DZ"}, {"t", 9}});
    set("feed/m", {{"country", "MA"}, {"t", 9}}); // not a member: the result is unchanged
    set("feed/b", {{"country", "DZ"}, {"t", 2}});
    ASSERT_TRUE(waitUntil([&] { return pages.last() == QStringList{"b", "a"}; }));
    QTest::qWait(250);
    // The three pages are the empty one, {a} and {b, a}. An event for elsewhere/x or feed/m would
    // make a fourth.
    EXPECT_EQ(pages.size(), 3) << "no snapshot for writes that leave the result unchanged";
}

TEST_F(StoreTest, ListenerStopsWithItsHandleOrItsContext)
{
    int byHandle = 0, byContext = 0;
    {
        auto reg = store->doc("s/1").snapshots(nullptr, [&](const cloud::DocumentSnapshot&) { ++byHandle; });
        ASSERT_TRUE(waitUntil([&] { return byHandle == 1; }));
    } // handle destroyed
    auto context = std::make_unique<QObject>();
    // This handle lives to the end of the test, so the silence after the write comes from the
    // destroyed context alone.
    auto reg = store->doc("s/1").snapshots(context.get(), [&](const cloud::DocumentSnapshot&) { ++byContext; });
    ASSERT_TRUE(waitUntil([&] { return byContext == 1; }));
    context.reset();
    set("s/1", {{"v", 1}});
    QTest::qWait(250);
    EXPECT_EQ(byHandle, 1);
    EXPECT_EQ(byContext, 1);
}

TEST_F(StoreTest, ListenerErrorsArriveAsEvents)
{
    QStringList errors;
    int snapshots = 0;
    // The range is on a but the first order is on b, which makes the query invalid. The failure
    // goes to the third callback; snapshots itself does not throw.
    auto reg = store->collection("e").where("a", ">", 1).orderBy("b").snapshots(
        nullptr, [&](const cloud::QuerySnapshot&) { ++snapshots; },
        [&](const cloud::Error& e) { errors << e.code(); });
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    set("e/1", {{"a", 2}, {"b", 1}});
    QTest::qWait(250);
    // One entry exactly: the write to e/1 brings neither a second error nor a snapshot.
    EXPECT_EQ(errors, QStringList{"invalid-argument"});
    EXPECT_EQ(snapshots, 0);
}

TEST_F(StoreTest, ListenerSeesWritesOfAnotherClientInThisProcess)
{
    auto other = project.openStore();
    QList<Value> seen;
    auto reg = store->doc("duel/1").snapshots(nullptr, [&](const cloud::DocumentSnapshot& s) {
        // A missing document adds a null value, so the first state counts as an entry and the wait
        // below knows that the listener is running.
        seen << (s.exists() ? s.get("score") : Value());
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    cloud::blockingWait(other->doc("duel/1").set({{"score", 2}}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last(), Value(2));
}

TEST_F(StoreTest, ListenerSeesWritesOfAnotherProcess)
{
    QList<cloud::DocumentSnapshot> seen;
    // An empty first result adds nothing to the list. The test thus holds whether the other
    // process's write shows in the first result or in a later one.
    auto reg = store->collection("duel").snapshots(nullptr, [&](const cloud::QuerySnapshot& s) {
        for (const auto& d : s.docs())
            seen << d;
    });
    QProcess writer;
    writer.start(velnor::test::besideProgram(STORE_WRITER), {project.dir(), "duel/7", "start", "yes"});
    ASSERT_TRUE(writer.waitForFinished(30000));
    // A writer that failed is reported here with its own error text, not as a timeout of the
    // listener.
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }, 10000));
    EXPECT_EQ(seen.last().id(), "7");
    EXPECT_EQ(seen.last().get("start"), Value("yes"));
}
