// Listeners on every back end: the local project, the cloud back end
// polling, and the cloud back end on the Listen stream. Each shows a first
// state, then one state per change, with the values exactly as a read gives
// them, a query's documents in its order, and missing as not existing.
#include "backend_fixture.h"

#include <QTest>

namespace {

// Adds nothing to BackEndTest, whose SetUp opens `store`. Being a type of its own lets the last
// line of the file run these tests with "stream" as a third back end.
class ListenerTest : public BackEndTest {};

// Maps with their keys sorted, at every depth: the service promises no key order.
Value sorted(const Value& v);
// Rebuilds the map by appending its keys in sorted order, and calls the Value overload for each
// value, which calls back here for nested maps: keys "z", "a" come out as "a", "z".
ValueMap sorted(const ValueMap& m)
{
    QStringList keys = m.keys();
    keys.sort();
    ValueMap out;
    for (const QString& k : keys)
        out.append(k, sorted(m.value(k)));
    return out;
}
// Elements of a list keep their places, since their order is part of the value; only maps inside
// them are sorted. Other values pass through unchanged.
Value sorted(const Value& v)
{
    if (v.isMap())
        return Value(sorted(v.asMap()));
    if (v.isList()) {
        ValueList l;
        for (const Value& e : v.asList())
            l << sorted(e);
        return Value(l);
    }
    return v;
}

// `exists` is kept beside the data so that a missing document and an existing empty one compare as
// different.
struct DocState {
    bool exists = false;
    ValueMap data;
    friend bool operator==(const DocState&, const DocState&) = default;
};
// Lets GoogleTest print both states in words when a comparison fails.
std::ostream& operator<<(std::ostream& os, const DocState& s)
{
    return os << (s.exists ? "exists " : "missing ") << Value(s.data).toString().toStdString();
}

} // namespace

TEST_P(ListenerTest, DocumentListenerShowsEachStateWithExactValues)
{
    // Values that a careless conversion would alter: 0.1 + 0.2 is not exactly 0.3, 5e-324 is the
    // smallest positive double, 9007199254740993 is 2^53 + 1, which no double can hold, and 2.0
    // must not turn into an integer.
    const ValueMap rich{{"at", Timestamp{1700000000, 123456000}},
                        {"third", 0.1 + 0.2},
                        {"tiny", 5e-324},
                        {"big", qint64(9007199254740993)},
                        {"text", "31- وهران"},
                        {"none", Value()},
                        {"nested", ValueMap{{"z", ValueList{1, 2.5, "x"}}, {"a", ValueMap{}}}},
                        {"whole", 2.0}};
    auto ref = store->doc("d/1");
    struct Step {
        const char* what;
        std::function<void()> write;
        DocState expected;
    };
    // The steps run in order on one document, each starting from what the last one left. The first
    // has no write: its state comes from the registration alone.
    const Step steps[] = {
        {"missing at first", nullptr, {false, {}}},
        {"created", [&] { set("d/1", rich); }, {true, sorted(rich)}},
        {"merged", [&] { set("d/1", {{"third", 3}}, {true}); },
         {true, [&] { ValueMap m = rich; m.insert("third", 3); return sorted(m); }()}},
        {"deleted", [&] { cloud::blockingWait(ref.del()); }, {false, {}}},
        {"created again", [&] { set("d/1", {{"n", 1}}); }, {true, {{"n", 1}}}},
    };
    // Declared before the registration, so it is destroyed after it; the callback writes to it by
    // reference.
    QList<DocState> seen;
    QObject context;
    auto registration = ref.snapshots(&context, [&](const cloud::DocumentSnapshot& s) {
        seen << DocState{s.exists(), sorted(s.data())};
    });
    QList<DocState> expected;
    for (const Step& step : steps) {
        if (step.write)
            step.write();
        expected << step.expected;
        // Waits for at least the expected count, so a surplus state ends the wait and is caught by
        // the comparisons. A timeout ends the test, as later steps would no longer line up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= expected.size(); }, 5000)) << step.what;
        EXPECT_EQ(seen.back(), step.expected) << step.what;
        // A listener shows what a read gives.
        const cloud::DocumentSnapshot read = get("d/1");
        EXPECT_EQ((DocState{read.exists(), sorted(read.data())}), step.expected) << step.what;
    }
    // Three periods of the 100 ms poll, time for a late duplicate to show up.
    QTest::qWait(300);
    EXPECT_EQ(seen, expected) << "one state per change, none twice";
}

TEST_P(ListenerTest, QueryListenerKeepsOrderLimitAndMembership)
{
    QList<QStringList> pages;
    QObject context;
    // `true` sorts downwards: with t at 1 for "a" and 5 for "b", the page is b, a. Equal t values
    // follow the same direction by id, so "c" comes before "b".
    auto registration = store->collection("feed").where("country", "==", "DZ").orderBy("t", true).limit(3).snapshots(
        &context, [&](const cloud::QuerySnapshot& s) {
            QStringList ids;
            for (const auto& d : s.docs())
                ids << d.id();
            pages << ids;
        });
    struct Step {
        const char* what;
        std::function<void()> write;
        QStringList page; // empty with `same`: no new state
        // Needed because an empty page is itself a valid expectation, as in the first step.
        bool same = false;
    };
    // Each page follows from the steps before it. With d=9, c=5, b=5 and a=1, the limit of 3
    // leaves "a" out; when "d" changes country, "a" comes back. At the end a=7 and b=5 remain, and
    // deleting "c" lets in "e" with t=0.
    const Step steps[] = {
        {"empty at first", nullptr, {}},
        {"one", [&] { set("feed/a", {{"country", "DZ"}, {"t", 1}}); }, {"a"}},
        {"a later one first", [&] { set("feed/b", {{"country", "DZ"}, {"t", 5}}); }, {"b", "a"}},
        {"ties broken by id", [&] { set("feed/c", {{"country", "DZ"}, {"t", 5}}); }, {"c", "b", "a"}},
        {"over the limit, first", [&] { set("feed/d", {{"country", "DZ"}, {"t", 9}}); }, {"d", "c", "b"}},
        {"below the limit: unchanged", [&] { set("feed/e", {{"country", "DZ"}, {"t", 0}}); }, {}, true},
        {"another country: unchanged", [&] { set("feed/m", {{"country", "MA"}, {"t", 99}}); }, {}, true},
        {"another collection: unchanged", [&] { set("other/x", {{"country", "DZ"}, {"t", 99}}); }, {}, true},
        {"leaves by its field", [&] { set("feed/d", {{"country", "MA"}, {"t", 9}}); }, {"c", "b", "a"}},
        {"moves within", [&] { set("feed/a", {{"country", "DZ"}, {"t", 7}}); }, {"a", "c", "b"}},
        {"deleted: the next one comes in", [&] { cloud::blockingWait(store->doc("feed/c").del()); }, {"a", "b", "e"}},
    };
    QList<QStringList> expected;
    for (const Step& step : steps) {
        if (step.write)
            step.write();
        if (step.same) {
            // That nothing happens cannot be waited for, so a fixed time passes: three poll
            // periods on the cloud, less for the local project.
            QTest::qWait(isCloud() ? 300 : 50);
        } else {
            expected << step.page;
            ASSERT_TRUE(QTest::qWaitFor([&] { return pages.size() >= expected.size(); }, 5000)) << step.what;
        }
        // Compares the whole history, not just the last page, so a repeated page fails at the step
        // that raised it.
        EXPECT_EQ(pages, expected) << step.what;
    }
}

TEST_P(ListenerTest, ListenersOfOneTargetEachGetTheirStatesAndStopAlone)
{
    set("r/1", {{"n", 1}});
    // A second client of the same project, so the changes below do not come from the client that
    // listens.
    auto other = openAnother();
    QList<qint64> first, second, late;
    QList<QStringList> pages;
    // On the heap, so that it can be destroyed in mid-test and take its listener with it.
    auto context = std::make_unique<QObject>();
    QObject kept;
    auto n = [](const cloud::DocumentSnapshot& s) { return s.exists() ? s.get("n").asInt() : -1; };
    auto a = store->doc("r/1").snapshots(context.get(), [&](const cloud::DocumentSnapshot& s) { first << n(s); });
    auto b = store->doc("r/1").snapshots(&kept, [&](const cloud::DocumentSnapshot& s) { second << n(s); });
    auto q = store->collection("k").snapshots(&kept, [&](const cloud::QuerySnapshot& s) {
        QStringList ids;
        for (const auto& d : s.docs())
            ids << d.id();
        pages << ids;
    });
    // All first states must be in before the next write; otherwise a listener could start at 2 and
    // never show 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.size() == 1 && second.size() == 1 && pages.size() == 1; }, 5000));
    // Another client's write reaches every listener of the document.
    cloud::blockingWait(other->doc("r/1").set({{"n", 2}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.size() == 2 && second.size() == 2; }, 5000));
    // One listener of the document goes with its context; the other stays.
    context.reset();
    cloud::blockingWait(other->doc("r/1").set({{"n", 3}}));
    cloud::blockingWait(other->doc("k/1").set({{"n", 1}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.size() == 3 && pages.size() == 2; }, 5000));
    // A listener added later to a target already followed gets its state at once.
    auto c = store->doc("r/1").snapshots(&kept, [&](const cloud::DocumentSnapshot& s) { late << n(s); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !late.isEmpty(); }, 5000));
    QTest::qWait(300);
    // No 3 here: that write came after this listener's context was destroyed.
    EXPECT_EQ(first, (QList<qint64>{1, 2}));
    EXPECT_EQ(second, (QList<qint64>{1, 2, 3}));
    // A late listener starts from the current state and is not given the earlier 1 and 2.
    EXPECT_EQ(late, (QList<qint64>{3}));
    EXPECT_EQ(pages, (QList<QStringList>{{}, {"1"}}));
}

TEST_P(ListenerTest, AWriteThatChangesNothingRaisesNoSnapshot)
{
    set("s/a", {{"n", 1}});
    set("s/b", {{"n", 1}});
    QList<QStringList> seen;
    QObject context;
    // Each state records ids and values, such as "a=1", so a changed field shows even when the
    // same documents stay in the page.
    auto registration = store->collection("s").orderBy("n").snapshots(&context, [&](const cloud::QuerySnapshot& q) {
        QStringList state;
        for (const auto& d : q.docs())
            state << d.id() + "=" + d.get("n").toString();
        seen << state;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 5000));
    set("s/a", {{"n", 1}}); // the same data again
    // Let the listener look before the next write: at once locally; the cloud
    // client polls (its own commit starts a poll at once, answered in a moment).
    if (isCloud())
        QTest::qWait(300);
    else
        QCoreApplication::processEvents();
    set("s/b", {{"n", 2}}); // then a change that must show
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2 && seen.back().contains("b=2"); }, 5000));
    // Exactly two states: a snapshot raised by the repeated write would stand between them as a
    // second {"a=1", "b=1"}.
    EXPECT_EQ(seen, (QList<QStringList>{{"a=1", "b=1"}, {"a=1", "b=2"}}));
}

TEST_P(ListenerTest, RulesRefusalsArriveAsPermissionDenied)
{
    if (!isCloud())
        GTEST_SKIP() << "a local project has no security rules";
    auto visitor = openCloudStore(false); // scripts/emulators/firestore.rules: "denied" is closed
    const QString denied = QStringLiteral("[firestore/permission-denied] Missing or insufficient permissions.");
    QString text;
    // If the read is not refused, `text` stays empty and the comparison below fails.
    try {
        cloud::blockingWait(visitor->doc("denied/x").get());
    } catch (const cloud::Error& e) {
        text = e.text();
    }
    EXPECT_EQ(text, denied);
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(visitor->doc("denied/x").set({{"a", 1}})); }),
              QStringLiteral("permission-denied"));
    // The same visitor may write here, so the refusals above come from the path's rule and not
    // from the lack of a token alone.
    cloud::blockingWait(visitor->doc("open/x").set({{"a", 1}}));

    QStringList errors;
    // Counted by both listeners: a total of 1 means one state for the allowed one and none for the
    // refused one.
    int snapshots = 0;
    QObject context;
    auto refused = visitor->collection("denied").snapshots(
        &context, [&](const cloud::QuerySnapshot&) { ++snapshots; }, [&](const cloud::Error& e) { errors << e.code(); });
    auto allowed = visitor->doc("open/x").snapshots(&context, [&](const cloud::DocumentSnapshot&) { ++snapshots; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty() && snapshots == 1; }, 5000));
    QTest::qWait(300); // three poll periods: the refused listener has stopped
    // One refusal, reported once, although the listener had time to ask again.
    EXPECT_EQ(errors, QStringList{"permission-denied"});
    EXPECT_EQ(snapshots, 1);
}


// "stream" counts as cloud in isCloud(), so it takes the same set-up and skips; isStream() then
// selects the Listen transport instead of polling.
INSTANTIATE_TEST_SUITE_P(Store, ListenerTest, ::testing::Values("local", "cloud", "stream"), backEndName);
