/*
 * Checks which documents a query returns and in what order: sorting across value types, filters,
 * cursors, limits, counts and refused queries. The tests write small collections whose results can
 * be worked out by hand and compare lists of ids, so order counts as much as membership. The last
 * test takes the opposite way: it fills a large collection and compares the store's answers with a
 * plain evaluation built on the functions of query_logic.h. It then changes some documents and
 * compares again.
 */
#include "store_fixture.h"

#include "cloud/firestore/query_logic.h"

#include <QRandomGenerator>

#include <cmath>

TEST_F(StoreTest, OrderByFollowsTypeOrderAndLeavesOutDocumentsWithoutTheField)
{
    // An empty optional means that the field is not written at all, while Value() writes a null.
    // The two differ: null sorts first, a missing field leaves the document out.
    const QList<std::pair<const char*, std::optional<Value>>> docs = {
        {"map", Value(ValueMap{{"a", 1}})},
        {"text", Value("a")},
        {"int", Value(2)},
        {"missing", std::nullopt},
        {"null", Value()},
        {"real", Value(1.5)},
        {"ts", Value(Timestamp{0, 0})},
        {"bool", Value(true)},
        {"list", Value(ValueList{1})},
        {"bytes", Value::bytes("a")},
        {"ref", Value(cloud::Reference{"a/b"})},
        {"nan", Value(std::nan(""))},
    };
    for (const auto& [id, v] : docs) {
        // Gives the document "missing" some content, so it exists and is left out only for its
        // lack of f.
        ValueMap m{{"other", 1}};
        if (v)
            m.insert("f", *v);
        set(QStringLiteral("k/") + id, m);
    }
    // Integers and reals sort together by value, 1.5 before 2, with NaN ahead of the other
    // numbers.
    const QStringList asc{"null", "bool", "nan", "real", "int", "ts", "text", "bytes", "ref", "list", "map"};
    EXPECT_EQ(ids(store->collection("k").orderBy("f")), asc);
    // No two values are equal, so the descending result is the exact reverse and the ids play no
    // part.
    QStringList desc = asc;
    std::reverse(desc.begin(), desc.end());
    EXPECT_EQ(ids(store->collection("k").orderBy("f", true)), desc);
    EXPECT_EQ(ids(store->collection("k")).size(), docs.size()); // no order: every document, by id
}

TEST_F(StoreTest, Filters)
{
    set("f/a", {{"n", 1}, {"s", "x"}, {"tags", ValueList{"red", "blue"}}, {"o", Value()}});
    set("f/b", {{"n", 2.0}, {"s", "y"}, {"tags", ValueList{"blue"}}, {"o", 5}});
    set("f/c", {{"n", 3}, {"s", "z"}, {"tags", ValueList{}}, {"o", "t"}});
    set("f/d", {{"n", "3"}, {"s", 1}, {"tags", "red"}});
    set("f/e", {{"s", "x"}, {"tags", ValueList{ValueMap{{"k", 1}}}}});
    struct Case {
        const char* field;
        const char* op;
        Value value;
        QStringList expected;
    };
    // The expected ids are in result order: an equality or "in" gives them by id, an inequality by
    // the value of its field. A null within a "not-in" list matches nothing.
    const Case cases[] = {
        {"n", "==", 2, {"b"}},                 // integer operand meets a real field
        {"n", "==", 1.0, {"a"}},
        {"n", "==", "3", {"d"}},
        {"n", ">", 1, {"b", "c"}},             // numbers only, not the text "3"
        {"n", ">=", 2.0, {"b", "c"}},
        {"n", "<", 3, {"a", "b"}},
        {"n", "<=", 1, {"a"}},
        {"n", "!=", 2, {"a", "c", "d"}},        // documents without n are left out
        {"o", "!=", 5, {"c"}},                  // null is left out too
        {"o", "==", Value(), {"a"}},
        {"s", "in", ValueList{"x", 1}, {"a", "d", "e"}},
        {"s", "not-in", ValueList{"x", "z"}, {"d", "b"}},  // ordered by s: numbers first
        {"s", "not-in", ValueList{"x", Value()}, {}},
        {"tags", "array-contains", "red", {"a"}}, // "red" as a plain text is not a list
        {"tags", "array-contains", ValueMap{{"k", 1.0}}, {"e"}},
        {"tags", "array-contains-any", ValueList{"red", "blue"}, {"a", "b"}},
        {"__name__", "==", "c", {"c"}},
        {"__name__", "in", ValueList{"e", "a", "zz"}, {"a", "e"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(store->collection("f").where(c.field, c.op, c.value)), c.expected)
            << c.field << " " << c.op << " " << debugString(c.value).toStdString();
}

TEST_F(StoreTest, InvalidQueriesFail)
{
    set("q/a", {{"n", 1}, {"m", 2}});
    // These queries can be built and fail when they are run, so the helper has to call get.
    auto code = [&](const cloud::Query& q) { return failureOf([&] { cloud::blockingWait(q.get()); }); };
    auto c = store->collection("q");
    // With an inequality on n, the first order must be n too.
    EXPECT_EQ(code(c.where("n", ">", 0).orderBy("m")), "invalid-argument");
    // Ranges on two different fields are refused.
    EXPECT_EQ(code(c.where("n", ">", 0).where("m", "<", 3)), "invalid-argument");
    EXPECT_EQ(code(c.where("n", "in", ValueList{})), "invalid-argument");
    EXPECT_EQ(code(c.where("n", ">", Value())), "invalid-argument");
    EXPECT_EQ(code(c.limit(0)), "invalid-argument");
    // Ordering by n leaves two cursor positions, n and then the document id, so a third value is
    // one too many.
    EXPECT_EQ(code(c.orderBy("n").startAt({1, "a", 3})), "invalid-argument");
    // A malformed operator or field path fails in where itself, so no get is needed here.
    EXPECT_EQ(failureOf([&] { c.where("n", "=", 1); }), "invalid-argument");
    EXPECT_EQ(failureOf([&] { c.where("a..b", "==", 1); }), "invalid-argument");
    // An inequality orders by its field.
    set("q/b", {{"n", 0}, {"m", 9}});
    set("q/c", {{"n", 5}});
    // The values are b = 0, a = 1 and c = 5, so the order by n differs from the order by id.
    EXPECT_EQ(ids(c.where("n", ">=", 0)), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(ids(c.where("n", "!=", 1).orderBy("n", true)), (QStringList{"c", "b"}));
}

TEST_F(StoreTest, TextOrdersByUtf8Bytes)
{
    set("u/1", {{"s", QString(QChar(0xFFFD))}});
    set("u/2", {{"s", QString::fromUcs4(U"\U0001F600", 1)}});
    set("u/3", {{"s", "z"}});
    set("u/4", {{"s", "Z"}});
    // U+FFFD is EF BF BD in UTF-8 and U+1F600 is F0 9F 98 80, so document 1 comes before 2. In
    // UTF-16 the second begins with the surrogate D83D, which is below FFFD, so comparing the
    // QStrings directly would swap them.
    EXPECT_EQ(ids(store->collection("u").orderBy("s")), (QStringList{"4", "3", "1", "2"}));
    set("v/" + QString(QChar(0xFFFD)), {{"x", 1}});
    set("v/" + QString::fromUcs4(U"\U0001F600", 1), {{"x", 1}});
    set("v/a", {{"x", 1}});
    // Document ids follow the same byte order as text values.
    EXPECT_EQ(ids(store->collection("v")),
              (QStringList{"a", QString(QChar(0xFFFD)), QString::fromUcs4(U"\U0001F600", 1)}));
}

TEST_F(StoreTest, DocumentIdBreaksTiesInTheDirectionOfTheLastOrder)
{
    // The documents are written out of id order, so insertion order cannot pass for sorting. v is
    // equal throughout; w is 1 for a and b, 2 for c and d.
    for (const char* id : {"b", "d", "a", "c"})
        set(QStringLiteral("t/") + id, {{"v", 1}, {"w", QString::fromLatin1(id) < "c" ? 1 : 2}});
    EXPECT_EQ(ids(store->collection("t").orderBy("v")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(ids(store->collection("t").orderBy("v", true)), (QStringList{"d", "c", "b", "a"}));
    // w descending puts c and d first, and v, the last order, is ascending, so the ids within each
    // pair ascend. The next check turns both directions round and gets b, a, d, c.
    EXPECT_EQ(ids(store->collection("t").orderBy("w", true).orderBy("v")), (QStringList{"c", "d", "a", "b"}));
    EXPECT_EQ(ids(store->collection("t").orderBy("w").orderBy("v", true)), (QStringList{"b", "a", "d", "c"}));
}

TEST_F(StoreTest, CursorPagingWithEqualOrderValues)
{
    // 11 documents, 3 distinct values: pages of 3 must give each exactly once, in order.
    const int values[] = {5, 3, 5, 1, 3, 5, 1, 3, 5, 3, 1};
    // The padded names d00 to d10 sort as text in the order of their numbers.
    for (int i = 0; i < 11; ++i)
        set(QStringLiteral("p/d%1").arg(i, 2, 10, QLatin1Char('0')), {{"v", values[i]}, {"country", "DZ"}});
    set("p/other", {{"v", 4}, {"country", "MA"}});
    set("p/noValue", {{"country", "DZ"}});
    // Ascending, the second page is d01, d04, d07, all with value 3, and d09 with the same value
    // opens the third. A cursor holding just the value would skip d09 or repeat the others, so the
    // id has to be part of it.
    for (bool desc : {false, true}) {
        const auto base = store->collection("p").where("country", "==", "DZ").orderBy("v", desc);
        const QStringList all = ids(base);
        // Eleven documents remain: "other" has another country and "noValue" lacks the field being
        // sorted by.
        ASSERT_EQ(all.size(), 11);
        QStringList paged;
        std::optional<cloud::DocumentSnapshot> last;
        // Four pages and an empty one are enough; the bound ends the loop if the cursor should
        // fail to advance.
        for (int page = 0; page < 10; ++page) {
            auto q = base.limit(3);
            if (last)
                q = q.startAfter(*last);
            const auto snap = cloud::blockingWait(q.get());
            if (snap.isEmpty())
                break;
            for (const auto& d : snap.docs())
                paged << d.id();
            // A snapshot used as a cursor supplies both the order value and the id.
            last = snap.docs().back();
        }
        EXPECT_EQ(paged, all) << (desc ? "descending" : "ascending");
    }
    // Cursors by values: startAfter(3) skips every 3; startAt / endAt / endBefore.
    auto q = store->collection("p").orderBy("v");
    // Past every 3 and before every 5 there is just the 4 of "other".
    EXPECT_EQ(ids(q.startAfter({3}).endBefore({5})), (QStringList{"other"}));
    // The second value is the id that breaks ties. Value 3 is held by d01, d04, d07 and d09, and
    // both ends are inclusive, so d04 and d07 remain.
    EXPECT_EQ(ids(q.startAt({3, "d04"}).endAt({3, "d07"})), (QStringList{"d04", "d07"}));
    // Value 5 is held by d00, d02, d05 and d08. Had the first cursor counted, the 3s and the 4
    // would be in the result too.
    EXPECT_EQ(ids(q.startAfter({1}).startAt({5})).size(), 4); // the last start cursor wins
    // Descending from 4 comes "other", then the 3s with their ids descending too, so d09 is next.
    EXPECT_EQ(ids(store->collection("p").orderBy("v", true).startAt({4}).limit(2)), (QStringList{"other", "d09"}));
}

TEST_F(StoreTest, CursorFromASnapshotNeedsTheOrderField)
{
    set("c/a", {{"v", 1}});
    set("c/b", {{"w", 1}});
    const auto b = get("c/b");
    // b has w but no v, so it has no place in an order by v and cannot mark a start.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(store->collection("c").orderBy("v").startAfter(b).get()); }),
              "invalid-argument");
    // The snapshot of a document that does not exist is refused as a cursor, even when the order
    // is by id alone.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(store->collection("c").startAfter(get("c/zz")).get()); }),
              "invalid-argument");
    EXPECT_EQ(ids(store->collection("c").startAfter(get("c/a"))), (QStringList{"b"}));
}

TEST_F(StoreTest, LimitAndCount)
{
    for (int i = 0; i < 7; ++i)
        set(QStringLiteral("n/%1").arg(i), {{"even", i % 2 == 0}, {"i", i}});
    EXPECT_EQ(cloud::blockingWait(store->collection("n").count()), 7);
    // The even values are 0, 2, 4 and 6.
    EXPECT_EQ(cloud::blockingWait(store->collection("n").where("even", "==", true).count()), 4);
    // The count respects the limit: 5 of the 7 documents.
    EXPECT_EQ(cloud::blockingWait(store->collection("n").limit(5).count()), 5);
    EXPECT_EQ(ids(store->collection("n").orderBy("i", true).limit(2)), (QStringList{"6", "5"}));
    EXPECT_EQ(cloud::blockingWait(store->collection("none").count()), 0);
}

TEST_F(StoreTest, SubcollectionsAreSeparate)
{
    set("posts/p1/comments/c1", {{"t", 1}});
    set("posts/p2/comments/c1", {{"t", 2}});
    set("posts/p2/comments/c2", {{"t", 3}});
    // Both posts have a comment called c1; the full parent path keeps them apart.
    EXPECT_EQ(ids(store->doc("posts/p2").collection("comments").orderBy("t")), (QStringList{"c1", "c2"}));
    EXPECT_FALSE(get("posts/p1").exists()); // the parent document need not exist
}

// Queries remember which collections exist: a collection made by a batch that
// failed, or by another connection after a query found none, must read right.
TEST_F(StoreTest, QueriesFollowCollectionsMadeLaterOrRolledBack)
{
    // Run first so that the store has already looked for "fresh" and found nothing before the
    // collection is made.
    EXPECT_TRUE(ids(store->collection("fresh")).isEmpty());
    auto batch = store->batch();
    batch.set(store->doc("fresh/a"), {{"t", 1}});
    // Updating a missing document fails the commit, and the batch is all or nothing, so the valid
    // set of fresh/a must vanish with it.
    batch.update(store->doc("fresh/missing"), {{"t", 2}});
    EXPECT_THROW(cloud::blockingWait(batch.commit()), cloud::Error);
    EXPECT_TRUE(ids(store->collection("fresh")).isEmpty());
    set("other/x", {{"t", 1}}); // may take the number the failed batch gave "fresh"
    EXPECT_TRUE(ids(store->collection("fresh")).isEmpty());
    EXPECT_EQ(ids(store->collection("other").orderBy("t")), QStringList{"x"});

    // A second store makes the collection, so the first one cannot learn of it from its own
    // writes.
    auto peer = project.openStore();
    cloud::blockingWait(peer->doc("fresh/b").set({{"t", 3}}));
    EXPECT_EQ(ids(store->collection("fresh").orderBy("t")), QStringList{"b"});
    EXPECT_EQ(ids(store->collection("fresh").where("t", "==", 3)), QStringList{"b"});
}

// Whatever plan the store picks (candidates from an index, an ordered index
// read, a read by id), the results must equal a plain evaluation of the
// query over every document.
TEST_F(StoreTest, PlansAgreeWithPlainEvaluation)
{
    // The fixed seed gives the same documents on every run, so a failing query number can be
    // reproduced.
    QRandomGenerator rng(1234);
    const char* countries[] = {"DZ", "MA"};
    auto batch = store->batch();
    int pending = 0;
    for (int i = 0; i < 2600; ++i) {
        ValueMap d;
        d.insert("country", countries[rng.bounded(2)]);
        d.insert("uid", QStringLiteral("u%1").arg(rng.bounded(150)));
        // About one document in ten has no date, and an order by date must leave it out.
        if (rng.bounded(10) != 0)
            d.insert("date", Timestamp{1700000000 + qint64(rng.bounded(400)), 0});
        // Mixes integers with halves, so that index order has to agree with comparison across both
        // number types.
        d.insert("score", rng.bounded(3) == 0 ? Value(rng.bounded(20) + 0.5) : Value(rng.bounded(20)));
        ValueList save;
        // The bound is drawn anew at every check, so k = 2 ends the loop at the latest and a list
        // holds none, one or two entries. Storing the bound in a variable would shift the random
        // sequence and change the data that follows.
        for (int k = 0; k < int(rng.bounded(3)); ++k)
            save.append(QStringLiteral("u%1").arg(rng.bounded(150)));
        d.insert("save", save);
        batch.set(store->doc(QStringLiteral("posts/p%1").arg(i, 4, 10, QLatin1Char('0'))), d);
        // 2600 documents make five full batches of 500; the last 100 are committed after the loop.
        if (++pending == 500) {
            cloud::blockingWait(batch.commit());
            batch = store->batch();
            pending = 0;
        }
    }
    cloud::blockingWait(batch.commit());

    auto all = cloud::blockingWait(store->collection("posts").get()).docs();
    ASSERT_EQ(all.size(), 2600);
    // The reference answer: filter every document, apply the cursors, sort, then cut to the limit.
    // It captures `all` by reference, so after later writes it is enough to read that list again.
    auto plain = [&](const cloud::Query& q) {
        const cloud::NormalizedQuery n = cloud::normalize(q.querySpec());
        QList<cloud::DocumentSnapshot> hits;
        for (const auto& d : all)
            if (cloud::matches(n, d.id(), d.data()) && cloud::afterStart(n, d.id(), d.data())
                && cloud::beforeEnd(n, d.id(), d.data()))
                hits.append(d);
        std::sort(hits.begin(), hits.end(), [&](const auto& a, const auto& b) {
            return cloud::compareDocuments(n, a.id(), a.data(), b.id(), b.data()) < 0;
        });
        QStringList out;
        // The limit applies after sorting; cutting earlier would keep the wrong documents.
        for (const auto& h : hits)
            if (!n.limit || out.size() < *n.limit)
                out << h.id();
        return out;
    };
    const auto posts = store->collection("posts");
    // The unordered read is sorted by id, so the search starts at p1000. The document needs a date
    // because queries below use it as a cursor in an order by date.
    const auto cursorDoc = *std::find_if(all.begin() + 1000, all.end(), [](const auto& d) { return d.contains("date"); });
    // The checks after the writes pick queries by their position in this array, so a new query
    // belongs at the end.
    const cloud::Query queries[] = {
        posts.where("country", "==", "DZ").orderBy("date", true).limit(15),
        posts.where("country", "==", "DZ").orderBy("date", true).startAfter(cursorDoc).limit(15),
        posts.where("uid", "==", "u7").orderBy("date", true).limit(15),
        posts.where("uid", "==", "u7").orderBy("date", true),
        posts.where("save", "array-contains", "u3").orderBy("date", true),
        posts.where("save", "array-contains-any", ValueList{"u3", "u4"}).orderBy("date"),
        posts.where("country", "==", "MA").where("uid", "in", ValueList{"u1", "u2", "u3"}).orderBy("score"),
        posts.where("score", ">", 10).where("country", "==", "DZ").limit(20),
        posts.where("score", "<=", 3.5).orderBy("score", true).orderBy("date").limit(40),
        posts.orderBy("score").orderBy("date", true).startAt(cursorDoc).limit(25),
        posts.orderBy("score").startAfter({7}).endAt({9}),
        posts.orderBy("date").startAt({Timestamp{1700000100, 0}}).endBefore({Timestamp{1700000105, 0}}),
        posts.where("country", "==", "DZ").limit(10),
        posts.where("country", "==", "DZ").startAfter({"p2000"}).limit(10),
        posts.orderBy("__name__", true).limit(5),
        posts.where("score", "!=", 4).orderBy("score").limit(30),
        posts.where("uid", "not-in", ValueList{"u1", "u2"}).limit(30),
        // An equality with the order of another field, with ranges and cursors of every kind.
        posts.where("country", "==", "MA").where("score", ">=", 5).where("score", "<", 12).orderBy("score", true).limit(20),
        posts.where("country", "==", "DZ").orderBy("score").orderBy("date", true).startAfter(cursorDoc).limit(25),
        posts.where("country", "==", "MA").orderBy("date").startAt({Timestamp{1700000100, 0}}).endBefore({Timestamp{1700000300, 0}}),
        posts.where("country", "==", "DZ").where("uid", "==", "u9").orderBy("date", true).limit(5),
    };
    int i = 0;
    for (const cloud::Query& q : queries) {
        const QStringList expected = plain(q);
        EXPECT_EQ(ids(q), expected) << "query " << i;
        // The count must respect filters, cursors and limits just as the listing does.
        EXPECT_EQ(cloud::blockingWait(q.count()), expected.size()) << "query " << i;
        ++i;
    }
    // Writes after the indexes exist keep them right.
    update("posts/p0001", {{"country", "MA"}, {"date", FieldValue::deleteField()}});
    // With the update above, three index changes are covered: p0001 moves to MA and loses its
    // date, p0002 disappears, and zz is added without a score.
    cloud::blockingWait(store->doc("posts/p0002").del());
    set("posts/zz", {{"country", "DZ"}, {"date", Timestamp{1800000000, 0}}, {"save", ValueList{"u3"}}});
    // Reads the documents again, since the reference would otherwise still judge by the state
    // before the writes.
    all = cloud::blockingWait(posts.get()).docs();
    for (const cloud::Query& q : {queries[0], queries[1], queries[4], queries[17], queries[18]})
        EXPECT_EQ(ids(q), plain(q));
    // The seeded dates end at 1700000399, so zz with 1800000000 must lead the DZ posts by
    // descending date.
    EXPECT_EQ(ids(queries[0]).front(), "zz");
}
