// Cases whose outcome must not depend on the back end: what works on a
// local project must work on the cloud, and what the cloud refuses the
// local store refuses too.
#include "backend_fixture.h"

// The five ids share two values of w: 1 for a and b, 2 for c, d and e. With w descending and the
// id ascending that gives c, d, e, a, b, and flipping both directions gives the exact reverse. A
// back end that let the id follow the direction of w would answer the first query with e, d, c, b,
// a.
TEST_P(BackEndTest, DocumentIdOrderFollowsTheQueryAsStated)
{
    // Ties on w, broken by the id in its own direction; paged by a cursor.
    for (const char* id : {"b", "d", "a", "c", "e"})
        set(QStringLiteral("t/") + id, {{"w", QString::fromLatin1(id) < "c" ? 1 : 2}});
    auto byW = store->collection("t").orderBy("w", true).orderBy("__name__");
    EXPECT_EQ(ids(byW), (QStringList{"c", "d", "e", "a", "b"}));
    EXPECT_EQ(ids(store->collection("t").orderBy("w").orderBy("__name__", true)),
              (QStringList{"b", "a", "e", "d", "c"}));

    QStringList paged;
    cloud::Query page = byW.limit(2);
    // The pages come back as c d, then e a, then b. The second spans the step from w = 2 to w = 1,
    // so the cursor has to place a document by both orders. Four rounds are one more than needed;
    // the bound ends the loop even if a cursor did not advance.
    for (int i = 0; i < 4; ++i) {
        const cloud::QuerySnapshot snap = cloud::blockingWait(page.get());
        for (const auto& d : snap.docs())
            paged << d.id();
        // A short page is the last one. Leaving here also keeps back() from being called on an
        // empty page.
        if (snap.size() < 2)
            break;
        // Built from byW again, not from the previous page, so each query carries a single cursor.
        page = byW.limit(2).startAfter(snap.docs().back());
    }
    EXPECT_EQ(paged, (QStringList{"c", "d", "e", "a", "b"}));
    // By values, id included.
    EXPECT_EQ(ids(byW.startAfter({2, "d"})), (QStringList{"e", "a", "b"}));
}

TEST_P(BackEndTest, WhatTheCloudRefusesIsRefused)
{
    ValueList thirtyOne, eleven;
    for (int i = 0; i < 31; ++i)
        thirtyOne << i;
    for (int i = 0; i < 11; ++i)
        eleven << i;
    auto c = store->collection("c");
    struct QueryCase {
        const char* what;
        cloud::Query query;
    };
    // The queries are put together outside failureOf, so an exception from where() would escape
    // the test: the refusal has to come from awaiting get().
    const QueryCase queries[] = {
        {"31 values in 'in'", c.where("n", "in", thirtyOne)},
        {"31 values in 'array-contains-any'", c.where("n", "array-contains-any", thirtyOne)},
        {"11 values in 'not-in'", c.where("n", "not-in", eleven)},
        {"'not-in' with '!='", c.where("n", "not-in", ValueList{1}).where("n", "!=", 2)},
        {"two 'not-in'", c.where("n", "not-in", ValueList{1}).where("n", "not-in", ValueList{2})},
        {"id filter with a document of another collection",
         c.where("__name__", "==", Value(cloud::Reference{"other/x"}))},
    };
    for (const QueryCase& q : queries)
        EXPECT_EQ(failureOf([&] { cloud::blockingWait(q.query.get()); }), QStringLiteral("invalid-argument")) << q.what;
    // The limits themselves are allowed.
    ValueList thirty = thirtyOne.mid(0, 30);
    // An empty code means that nothing failed. Thirty values pass where thirty-one were refused,
    // which pins the limit from both sides.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(c.where("n", "in", thirty).get()); }), QString());
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(c.where("__name__", "==", Value(cloud::Reference{"c/x"})).get()); }),
              QString());

    struct WriteCase {
        const char* what;
        QString path;
        ValueMap data;
    };
    // In the first case the text alone fills 1 MiB, so whatever else counts towards the size, such
    // as the field name, takes the document over.
    const WriteCase writes[] = {
        {"a document over 1 MiB", "c/big", {{"text", QString(1024 * 1024, QLatin1Char('x'))}}},
        {"an array directly in an array", "c/nested", {{"l", ValueList{1, ValueList{2}}}}},
        {"a reserved id", "c/__id__", {{"a", 1}}},
    };
    for (const WriteCase& w : writes)
        EXPECT_EQ(failureOf([&] { set(w.path, w.data); }), QStringLiteral("invalid-argument")) << w.what;
    // An array inside a map inside an array is fine.
    set("c/ok", {{"l", ValueList{ValueMap{{"m", ValueList{1}}}}}});
    EXPECT_TRUE(get("c/ok").exists());
}

// The nanoseconds are cut, not rounded: 123456789 becomes 123456000, where rounding would give
// 123457000. The server's time is unknown to the test, so it checks just that nothing finer than a
// millisecond is left.
TEST_P(BackEndTest, TimestampsKeepMicrosecondsAndServerTimesMilliseconds)
{
    set("t/a", {{"at", Timestamp{1700000000, 123456789}}, {"now", FieldValue::serverTimestamp()}});
    const cloud::DocumentSnapshot snap = get("t/a");
    EXPECT_EQ(snap.get("at").asTimestamp(), (Timestamp{1700000000, 123456000}));
    EXPECT_EQ(snap.get("now").asTimestamp().nanos % 1000000, 0);
}

TEST_P(BackEndTest, KindsSurviveWritesAndTransforms)
{
    set("u/a", {{"credit", 0}, {"name", "x"}, {"m", ValueMap{{"k", 1}}}});
    set("u/a", {{"m", ValueMap{{"j", 2.0}}}, {"tags", FieldValue::arrayUnion({"a", "b"})}}, {true});
    // Credit goes from the integer 0 to the real 2.5, and m.k from 1 to 2. That m.k is still there
    // to be raised shows that the second set merged into the map m instead of replacing it.
    cloud::blockingWait(store->doc("u/a").update({{"credit", FieldValue::increment(2.5)},
                                                   {"m.k", FieldValue::increment(1)},
                                                   {"name", FieldValue::deleteField()},
                                                   {"tags", FieldValue::arrayRemove({"a"})}}));
    const cloud::DocumentSnapshot snap = get("u/a");
    EXPECT_EQ(snap.get("credit"), Value(2.5));
    EXPECT_EQ(snap.get("m.k"), Value(2));
    EXPECT_EQ(snap.get("m.j"), Value(2.0));
    EXPECT_EQ(snap.get("tags"), Value(ValueList{"b"}));
    EXPECT_FALSE(snap.contains("name"));
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(store->doc("u/none").update({{"a", 1}})); }),
              QStringLiteral("not-found"));
    // Still one document: the refused update did not create u/none.
    EXPECT_EQ(cloud::blockingWait(store->collection("u").count()), 1);
}

TEST_P(BackEndTest, KeyOrderIsKeptLocallyOnly)
{
    // The local store keeps the written order; the service promises none (the
    // emulator happens to keep it, the live service sorts): same keys only.
    set("k/a", {{"z", 1}, {"a", ValueMap{{"y", 1}, {"b", 2}}}});
    const cloud::DocumentSnapshot snap = get("k/a");
    QStringList top = snap.data().keys(), inner = snap.get("a").asMap().keys();
    // Both maps were written out of alphabetical order, z before a and y before b, so a local
    // store that sorted its keys would fail the other branch.
    if (isCloud()) {
        top.sort();
        inner.sort();
        EXPECT_EQ(top, QStringList({"a", "z"}));
        EXPECT_EQ(inner, QStringList({"b", "y"}));
    } else {
        EXPECT_EQ(top, QStringList({"z", "a"}));
        EXPECT_EQ(inner, QStringList({"y", "b"}));
    }
}

TEST_P(BackEndTest, TransactionRetriesWhenAnotherClientWroteWhatItRead)
{
    set("w/a", {{"credit", 10}});
    auto other = openAnother();
    auto ref = store->doc("w/a");
    auto otherRef = other->doc("w/a");
    int runs = 0;
    // The first run reads 10, the other client writes 7, and the commit must then be turned down.
    // The second run reads 7 and leaves 6; a commit that went through on the stale read would
    // leave 9.
    auto spend = [ref, otherRef, &runs](cloud::Transaction t) -> QCoro::Task<> {
        ++runs;
        const cloud::DocumentSnapshot s = co_await t.get(ref);
        if (runs == 1) {
            ValueMap meanwhile{{"credit", 7}};
            co_await otherRef.set(meanwhile); // another client gets there first
        }
        ValueMap spent{{"credit", s.get("credit").asInt() - 1}};
        t.update(ref, spent);
    };
    cloud::blockingWait(store->runTransaction(spend));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(get("w/a").get("credit"), Value(6));
}

// Runs each test of the suite once per value, with the value as the test's parameter and
// backEndName supplying the name.
INSTANTIATE_TEST_SUITE_P(Store, BackEndTest, ::testing::Values("local", "cloud"), backEndName);
