/*
 * Writes documents through sets, merges, updates, deletes and batches, then reads them back to
 * check the stored fields or the error code. Field transforms get a table of before and after
 * values, with one document per row. Several tests also check that a refused or failed write
 * leaves the stored data as it was.
 */
#include "store_fixture.h"

#include <cmath>

TEST_F(StoreTest, SetReplacesAndKeepsKeyOrderAndKinds)
{
    set("users/u1", {{"z", 1}, {"a", 1.0}, {"n", Value()}, {"t", Timestamp::max()}, {"old", true}});
    set("users/u1", {{"credit", 0}, {"rating", 4.5}, {"none", Value()}, {"expiry", Timestamp::max()}});
    const auto snap = get("users/u1");
    ASSERT_TRUE(snap.exists());
    EXPECT_EQ(snap.id(), "u1");
    // Keys come back in the order they were written; sorted order would put expiry before none.
    EXPECT_EQ(snap.data().keys(), (QStringList{"credit", "rating", "none", "expiry"}));
    EXPECT_TRUE(snap.get("credit").isInteger());
    EXPECT_TRUE(snap.get("rating").isReal());
    EXPECT_TRUE(snap.get("none").isNull());
    EXPECT_FALSE(snap.contains("old"));
    EXPECT_EQ(snap.get("expiry").asTimestamp(), (Timestamp{Timestamp::kMaxSeconds, 999999000})); // microseconds kept
    // Reading an absent field throws, whereas a stored null is returned as a value, so the two
    // cases stay distinct.
    EXPECT_THROW(snap.get("old"), cloud::Error);
}

TEST_F(StoreTest, MergeAndUpdateByFieldPath)
{
    set("d/1", {{"a", 1}, {"m", ValueMap{{"x", 1}, {"y", 2}}}, {"keep", true}});
    set("d/1", {{"m", ValueMap{{"y", 20}, {"z", 30}}}, {"b", 2}}, {.merge = true});
    // The merge goes down into nested maps: m.x keeps 1 because only y and z were given, and keep
    // survives because it was not named.
    EXPECT_TRUE(Value(get("d/1").data())
                == Value(ValueMap{{"a", 1}, {"m", ValueMap{{"x", 1}, {"y", 20}, {"z", 30}}}, {"keep", true}, {"b", 2}}));

    // A dotted key touches one nested field: m.x changes without disturbing y and z, and n.deep.er
    // creates both maps on its way. A plain key with a map value, such as a, replaces the old
    // value whole.
    update("d/1", {{"m.x", 10}, {"n.deep.er", true}, {"a", ValueMap{{"replaced", 1}}}, {"keep", FieldValue::deleteField()}});
    EXPECT_TRUE(Value(get("d/1").data())
                == Value(ValueMap{{"a", ValueMap{{"replaced", 1}}},
                                  {"m", ValueMap{{"x", 10}, {"y", 20}, {"z", 30}}},
                                  {"b", 2},
                                  {"n", ValueMap{{"deep", ValueMap{{"er", true}}}}}}))
        << debugString(Value(get("d/1").data())).toStdString();

    // An update through a field that is not a map replaces it by a map.
    update("d/1", {{"b.c", 3}});
    EXPECT_TRUE(get("d/1").get("b") == Value(ValueMap{{"c", 3}}));
}

TEST_F(StoreTest, UpdateOfMissingDocumentFailsWithNotFound)
{
    try {
        update("users/nobody", {{"a", 1}});
        FAIL();
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.code(), "not-found");
        EXPECT_EQ(e.text(), "[firestore/not-found] No document to update: users/nobody");
    }
    // A failed update must not leave an empty document behind.
    EXPECT_FALSE(get("users/nobody").exists());
}

TEST_F(StoreTest, DeleteAndAdd)
{
    set("c/x", {{"a", 1}});
    cloud::blockingWait(store->doc("c/x").del());
    EXPECT_FALSE(get("c/x").exists());
    cloud::blockingWait(store->doc("c/x").del()); // deleting a missing document is fine

    const auto ref = cloud::blockingWait(store->collection("c").add({{"n", 1}}));
    EXPECT_EQ(ref.id().size(), 20);
    EXPECT_EQ(ref.path(), "c/" + ref.id());
    EXPECT_EQ(get(ref.path()).get("n"), Value(1));
    // Without an argument doc() picks an id itself, of the same length as the ones add() gives.
    EXPECT_EQ(store->collection("c").doc().id().size(), 20);
}

TEST_F(StoreTest, Transforms)
{
    struct Case {
        const char* name;
        std::optional<Value> before; // none: field missing
        Value transform;
        Value after;
    };
    // Some rows to trace: the union of [1] with 1.0 and 2 adds only 2, because 1 and 1.0 count as
    // equal; for the same reason removing "a" and 1 from [a, b, a, 1, 1.0] leaves only b. Adding 1
    // to the largest qint64 keeps that maximum instead of wrapping to a negative number.
    const Case cases[] = {
        {"int + int stays int", 5, FieldValue::increment(2), 7},
        {"int + real is real", 5, FieldValue::increment(0.5), 5.5},
        {"real + int is real", 1.5, FieldValue::increment(1), 2.5},
        {"negative increment", 0, FieldValue::increment(-1500.5), -1500.5},
        {"increment of missing sets", std::nullopt, FieldValue::increment(3), 3},
        {"increment of text sets", QStringLiteral("x"), FieldValue::increment(1.0), 1.0},
        {"integer overflow saturates", std::numeric_limits<qint64>::max(), FieldValue::increment(1),
         std::numeric_limits<qint64>::max()},
        {"union adds missing elements once", ValueList{"a", "b"}, FieldValue::arrayUnion({"b", "c", "c"}),
         ValueList{"a", "b", "c"}},
        {"union compares numbers by value", ValueList{1}, FieldValue::arrayUnion({1.0, 2}), ValueList{1, 2}},
        {"union compares maps deeply", ValueList{ValueMap{{"u", 1}, {"v", ValueList{1, 2}}}},
         FieldValue::arrayUnion({ValueMap{{"v", ValueList{1, 2}}, {"u", 1}}, ValueMap{{"u", 1}}}),
         ValueList{ValueMap{{"u", 1}, {"v", ValueList{1, 2}}}, ValueMap{{"u", 1}}}},
        {"union on missing", std::nullopt, FieldValue::arrayUnion({"a", "a"}), ValueList{"a"}},
        {"union on non-list", 3, FieldValue::arrayUnion({"a"}), ValueList{"a"}},
        {"remove takes every equal element", ValueList{"a", "b", "a", 1, 1.0}, FieldValue::arrayRemove({"a", 1}),
         ValueList{"b"}},
        {"remove compares maps deeply", ValueList{ValueMap{{"u", 1}, {"w", 2}}, ValueMap{{"u", 2}}},
         FieldValue::arrayRemove({ValueMap{{"w", 2}, {"u", 1}}}), ValueList{ValueMap{{"u", 2}}}},
        {"remove on missing gives empty", std::nullopt, FieldValue::arrayRemove({"a"}), ValueList{}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets its own document, t/0, t/1 and so on, so no row sees a value left by an
        // earlier one.
        const QString path = QStringLiteral("t/%1").arg(n++);
        // The extra field is stored in every row, so rows without a before value update an
        // existing document that merely lacks f.
        ValueMap initial{{"other", 1}};
        if (c.before)
            initial.insert("f", *c.before);
        set(path, initial);
        update(path, {{"f", c.transform}});
        const Value got = get(path).get("f");
        // The row's name is printed on failure, and a failed row does not stop the ones after it.
        EXPECT_TRUE(got == c.after) << c.name << ": " << debugString(got).toStdString();
    }
}

TEST_F(StoreTest, TransformsInSetAndMerge)
{
    set("s/1", {{"count", 5}, {"tags", ValueList{"a"}}});
    // A plain set replaces first: the transform sees no earlier value.
    set("s/1", {{"count", FieldValue::increment(1)}});
    // The earlier count was 5, so 6 here would mean the increment had seen the replaced document.
    EXPECT_EQ(get("s/1").get("count"), Value(1));
    EXPECT_FALSE(get("s/1").contains("tags"));
    // A merge keeps the earlier value.
    set("s/1", {{"count", FieldValue::increment(1)}, {"m", ValueMap{{"at", FieldValue::serverTimestamp()}}}},
        {.merge = true});
    const auto snap = get("s/1");
    EXPECT_EQ(snap.get("count"), Value(2));
    // The timestamp transform sat inside a nested map, so this also shows that transforms are
    // resolved below the top level.
    const Timestamp at = snap.get("m.at").asTimestamp();
    // Some time passes between the write and this check, so the stored time may differ from the
    // current one by up to 60000 ms, one minute.
    EXPECT_LE(std::abs(at.toMillis() - QDateTime::currentMSecsSinceEpoch()), 60000);
    set("s/1", {{"count", FieldValue::deleteField()}}, {.merge = true});
    // Deleting a field is accepted in a merge, while a plain set refuses it.
    EXPECT_FALSE(get("s/1").contains("count"));
}

TEST_F(StoreTest, TransformedKeysKeepTheirPlaceInASet)
{
    set("n/1", {{"a", 1},
                {"at", FieldValue::serverTimestamp()},
                {"count", FieldValue::increment(2)},
                {"z", true},
                {"m", ValueMap{{"x", FieldValue::serverTimestamp()}, {"y", 1}}}});
    const auto snap = get("n/1");
    // Transformed fields stay where they were written. Adding them after the plain fields would
    // give a, z, m, at, count instead.
    EXPECT_EQ(snap.data().keys(), (QStringList{"a", "at", "count", "z", "m"}));
    EXPECT_EQ(snap.get("m").asMap().keys(), (QStringList{"x", "y"}));
    EXPECT_TRUE(snap.get("at").isTimestamp());
    EXPECT_TRUE(snap.get("m.x").isTimestamp());
    EXPECT_EQ(snap.get("count"), Value(2));
}

TEST_F(StoreTest, MisplacedTransformsAreRefused)
{
    set("m/1", {{"a", 1}});
    // Four placements are refused: a field deletion in a set without merge, a transform inside a
    // list, a deletion nested in an update's map value, and a transform as an element of a union.
    EXPECT_EQ(failureOf([&] { set("m/2", {{"a", FieldValue::deleteField()}}); }), "invalid-argument");
    EXPECT_EQ(failureOf([&] { set("m/2", {{"a", ValueList{FieldValue::serverTimestamp()}}}); }), "invalid-argument");
    EXPECT_EQ(failureOf([&] { update("m/1", {{"a", ValueMap{{"b", FieldValue::deleteField()}}}}); }),
              "invalid-argument");
    EXPECT_EQ(failureOf([&] { update("m/1", {{"a", FieldValue::arrayUnion({FieldValue::increment(1)})}}); }),
              "invalid-argument");
    // The refusals left no trace: m/2 was not created and m/1 still holds its first value.
    EXPECT_FALSE(get("m/2").exists());
    EXPECT_EQ(get("m/1").get("a"), Value(1));
}

TEST_F(StoreTest, PathsAreChecked)
{
    // A collection path has an odd number of segments and a document path an even number, so
    // users/u1 cannot name a collection and users cannot name a document.
    EXPECT_EQ(failureOf([&] { store->collection("users/u1"); }), "invalid-argument");
    EXPECT_EQ(failureOf([&] { store->doc("users"); }), "invalid-argument");
    EXPECT_EQ(failureOf([&] { store->doc("users//x"); }), "invalid-argument");
    EXPECT_EQ(failureOf([&] { store->collection("users").doc("a/.."); }), "invalid-argument");
    const auto sub = store->doc("posts/p1").collection("comments").doc("c1");
    EXPECT_EQ(sub.path(), "posts/p1/comments/c1");
    // Going up alternates: the parent of a document is its collection, and the parent of that
    // collection is the document that holds it.
    EXPECT_EQ(sub.parent().parent().path(), "posts/p1");
    // A top-level collection has no document above it, so its parent is an invalid reference
    // rather than an error.
    EXPECT_FALSE(store->collection("posts").parent().isValid());
}

TEST_F(StoreTest, BatchIsAllOrNothing)
{
    set("b/keep", {{"v", 1}});
    auto batch = store->batch();
    batch.set(store->doc("b/new"), {{"v", 1}});
    batch.update(store->doc("b/keep"), {{"v", 2}});
    // Only this write fails, as its document does not exist. The two before it would succeed
    // alone, so their absence afterwards shows that the batch was dropped whole.
    batch.update(store->doc("b/missing"), {{"v", 3}});
    EXPECT_THROW(cloud::blockingWait(batch.commit()), cloud::Error);
    EXPECT_FALSE(get("b/new").exists());
    EXPECT_EQ(get("b/keep").get("v"), Value(1));

    auto ok = store->batch();
    // The set stores 1 and the update in the same batch adds 1, giving 2. The update would fail as
    // not-found if it did not see the document created just before it.
    ok.set(store->doc("b/new"), {{"v", 1}}).update(store->doc("b/new"), {{"v", FieldValue::increment(1)}});
    ok.del(store->doc("b/keep"));
    cloud::blockingWait(ok.commit());
    EXPECT_EQ(get("b/new").get("v"), Value(2)); // later writes see earlier ones
    EXPECT_FALSE(get("b/keep").exists());
    EXPECT_THROW(cloud::blockingWait(ok.commit()), cloud::Error); // only once
}

TEST_F(StoreTest, DataSurvivesReopening)
{
    set("r/1", {{"x", ValueList{1, 2.0, "3", Value::bytes("4"), cloud::Reference{"r/2"}}}});
    // The fixture's store is let go before a new client opens the project, so the list, with its
    // mixed element kinds, has to come back from what was stored.
    store.reset();
    auto again = project.openStore();
    const auto snap = cloud::blockingWait(again->doc("r/1").get());
    EXPECT_TRUE(snap.get("x") == Value(ValueList{1, 2.0, "3", Value::bytes("4"), cloud::Reference{"r/2"}}));
}
