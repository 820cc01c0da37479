// The document store over REST against a loopback server: what goes on the
// wire (writes, queries, transactions), how answers read back, and how
// failures map and retry.
#include "rest_fixture.h"

#include "cloud/core/write_outcome.h"
#include "cloud/firestore/firestore.h"

namespace {

// Encodes the writes one after another into the same buffer, separated by commas and without the
// enclosing brackets. The comma depends on the buffer being non-empty, so the first write gets
// none and an empty list yields empty text.
QByteArray commitBody(cloud::rest::RestFirestore& store, const QList<cloud::Write>& writes)
{
    QByteArray out;
    for (const cloud::Write& w : writes) {
        if (!out.isEmpty())
            out += ',';
        cloud::rest::encodeWrite(w, {}, store.names(), out);
    }
    return out;
}

} // namespace

TEST_F(RestStoreTest, WritesAsTheServiceExpectsThem)
{
    using K = cloud::Write::Kind;
    const QByteArray name = "\"projects/demo-p/databases/(default)/documents/users/u1\"";
    // The expected text is compared byte for byte, so the order of members and the absence of
    // spaces are part of what each case fixes.
    struct Case {
        const char* what;
        // Kind, path, data and the merge flag, in that order; the flag is true in the second case
        // alone.
        cloud::Write write;
        QByteArray expected;
    };
    // Dots in keys mean different things here. A merging set takes the key b.c literally, so its
    // mask path needs backticks: a.`b.c`. An update takes p.q as a path and sends q nested inside
    // p. A deleted field stands in the mask but not among the fields, which is how the service is
    // told to remove it. Transforms leave both the fields and the mask empty, and an update
    // requires that the document exists.
    const Case cases[] = {
        {"set replaces: no mask; integers as text, reals as reals, {} when empty",
         {K::Set, "users/u1", ValueMap{{"n", 0}, {"credit", 40.0}, {"m", ValueMap{}}, {"l", ValueList{}}}, false},
         "{\"update\":{\"name\":" + name
             + ",\"fields\":{\"n\":{\"integerValue\":\"0\"},\"credit\":{\"doubleValue\":40},\"m\":{\"mapValue\":{}},"
               "\"l\":{\"arrayValue\":{}}}}}"},
        {"merge masks leaf paths, backticked where needed; deleteField only in the mask",
         {K::Set, "users/u1", ValueMap{{"a", ValueMap{{"b.c", 1}}}, {"gone", FieldValue::deleteField()}}, true},
         "{\"update\":{\"name\":" + name
             + ",\"fields\":{\"a\":{\"mapValue\":{\"fields\":{\"b.c\":{\"integerValue\":\"1\"}}}}}},"
               "\"updateMask\":{\"fieldPaths\":[\"a.`b.c`\",\"gone\"]}}"},
        {"update: mask and exists; references by full name",
         {K::Update, "users/u1", ValueMap{{"p.q", Value(cloud::Reference{"posts/x"})}}, false},
         "{\"update\":{\"name\":" + name
             + ",\"fields\":{\"p\":{\"mapValue\":{\"fields\":{\"q\":{\"referenceValue\":\"projects/demo-p/databases/"
               "(default)/documents/posts/x\"}}}}}},\"updateMask\":{\"fieldPaths\":[\"p.q\"]},"
               "\"currentDocument\":{\"exists\":true}}"},
        {"transforms",
         {K::Update, "users/u1",
          ValueMap{{"t", FieldValue::serverTimestamp()},
                   {"c", FieldValue::increment(2)},
                   {"r", FieldValue::increment(0.5)},
                   {"u", FieldValue::arrayUnion({"a"})},
                   {"x", FieldValue::arrayRemove({1, Value()})}},
          false},
         "{\"update\":{\"name\":" + name
             + ",\"fields\":{}},\"updateMask\":{\"fieldPaths\":[]},\"updateTransforms\":["
               "{\"fieldPath\":\"t\",\"setToServerValue\":\"REQUEST_TIME\"},"
               "{\"fieldPath\":\"c\",\"increment\":{\"integerValue\":\"2\"}},"
               "{\"fieldPath\":\"r\",\"increment\":{\"doubleValue\":0.5}},"
               "{\"fieldPath\":\"u\",\"appendMissingElements\":{\"values\":[{\"stringValue\":\"a\"}]}},"
               "{\"fieldPath\":\"x\",\"removeAllFromArray\":{\"values\":[{\"integerValue\":\"1\"},{\"nullValue\":null}]}}"
               "],\"currentDocument\":{\"exists\":true}}"},
        {"delete", {K::Delete, "users/u1", {}, false}, "{\"delete\":" + name + "}"},
        {"timestamps, bytes, odd reals",
         {K::Set, "users/u1",
          ValueMap{{"at", Timestamp{1700000000, 123456000}}, {"b", Value::bytes("hi")}, {"nan", std::nan("")},
                   {"big", 1e300}},
          false},
         "{\"update\":{\"name\":" + name
             + ",\"fields\":{\"at\":{\"timestampValue\":\"2023-11-14T22:13:20.123456Z\"},\"b\":{\"bytesValue\":"
               "\"aGk=\"},\"nan\":{\"doubleValue\":\"NaN\"},\"big\":{\"doubleValue\":1e+300}}}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commitBody(*store, {c.write}).toStdString(), c.expected.toStdString()) << c.what;
}

// Reads one document holding seven kinds of value and compares it whole. Full reference names are
// shortened to paths, so the long name becomes posts/x, and the half second in the time stamp
// becomes 500000000 nanoseconds. Empty maps and lists arrive without their inner member and must
// still read as empty ones.
TEST_F(RestStoreTest, AnswersReadBackWithTheirKinds)
{
    route(QByteArray(kRoot) + "/users/u1",
          {{200, restDocument("users/u1",
                              "{\"z\":{\"integerValue\":\"12\"},\"a\":{\"doubleValue\":40},\"r\":{\"referenceValue\":"
                              "\"projects/demo-p/databases/(default)/documents/posts/x\"},\"m\":{\"mapValue\":{}},"
                              "\"l\":{\"arrayValue\":{}},\"t\":{\"timestampValue\":\"2026-03-01T10:00:00.5Z\"},"
                              "\"n\":{\"nullValue\":null}}",
                              "2026-01-01T00:00:00.000002Z")}});
    const cloud::DocumentSnapshot snap = cloud::blockingWait(store->doc("users/u1").get());
    ASSERT_TRUE(snap.exists());
    const ValueMap expected{{"z", 12}, {"a", 40.0}, {"r", Value(cloud::Reference{"posts/x"})}, {"m", ValueMap{}},
                            {"l", ValueList{}}, {"t", Timestamp{1772359200, 500000000}}, {"n", Value()}};
    EXPECT_EQ(snap.data(), expected);
    // JSON makes no difference between 40 and 40.0, so the kind has to come from the doubleValue
    // tag and not from how the number looks.
    EXPECT_TRUE(snap.data().value("a").isReal()); // written as 40, still a real

    // A missing document is a snapshot, not a failure; the key goes in a header only.
    const cloud::DocumentSnapshot missing = cloud::blockingWait(store->doc("users/none").get());
    EXPECT_FALSE(missing.exists());
    // Covers the read that found its document and the one that did not.
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.header("X-Goog-Api-Key"), kApiKey);
        EXPECT_FALSE(r.path.contains(kApiKey));
        EXPECT_EQ(r.header("Authorization"), "Bearer " + kToken1);
    }
}

TEST_F(RestStoreTest, QueriesCarryEveryOrderCursorsAndIdsAsReferences)
{
    struct Case {
        const char* what;
        cloud::Query query;
        QByteArray expected;
    };
    // The text stops inside the quotes, after posts/; each case adds its own id and the closing
    // characters.
    const QByteArray ref = "{\"referenceValue\":\"projects/demo-p/databases/(default)/documents/rooms/r1/posts/";
    auto posts = store->collection("rooms/r1/posts");
    // The id is added as the last order even where the query names none, and it takes the
    // direction of the order before it: descending after date, ascending after n. A lone filter is
    // sent bare, while three are wrapped in one AND. In the last case no order was asked for, and
    // the one on b comes from its inequality.
    const Case cases[] = {
        {"order, trailing id in the last order's direction, limit",
         posts.where("country", "==", "DZ").orderBy("date", true).limit(15),
         "{\"from\":[{\"collectionId\":\"posts\"}],\"where\":{\"fieldFilter\":{\"field\":{\"fieldPath\":\"country\"},"
         "\"op\":\"EQUAL\",\"value\":{\"stringValue\":\"DZ\"}}},\"orderBy\":[{\"field\":{\"fieldPath\":\"date\"},"
         "\"direction\":\"DESCENDING\"},{\"field\":{\"fieldPath\":\"__name__\"},\"direction\":\"DESCENDING\"}],"
         "\"limit\":15}"},
        {"cursor values: before = inclusive start; the id as a reference",
         posts.orderBy("n").startAfter({3, "p9"}).endAt({9}),
         "{\"from\":[{\"collectionId\":\"posts\"}],\"orderBy\":[{\"field\":{\"fieldPath\":\"n\"},\"direction\":"
         "\"ASCENDING\"},{\"field\":{\"fieldPath\":\"__name__\"},\"direction\":\"ASCENDING\"}],\"startAt\":{\"values\":"
         "[{\"integerValue\":\"3\"},"
             + ref + "p9\"}],\"before\":false},\"endAt\":{\"values\":[{\"integerValue\":\"9\"}],\"before\":false}}"},
        {"null and NaN as unary filters; the inequality field ordered first; ids in lists",
         posts.where("a", "==", Value()).where("b", "!=", std::nan("")).where("__name__", "in", ValueList{"x"}),
         "{\"from\":[{\"collectionId\":\"posts\"}],\"where\":{\"compositeFilter\":{\"op\":\"AND\",\"filters\":["
         "{\"unaryFilter\":{\"op\":\"IS_NULL\",\"field\":{\"fieldPath\":\"a\"}}},"
         "{\"unaryFilter\":{\"op\":\"IS_NOT_NAN\",\"field\":{\"fieldPath\":\"b\"}}},"
         "{\"fieldFilter\":{\"field\":{\"fieldPath\":\"__name__\"},\"op\":\"IN\",\"value\":{\"arrayValue\":{\"values\":["
             + ref + "x\"}]}}}}]}},\"orderBy\":[{\"field\":{\"fieldPath\":\"b\"},\"direction\":\"ASCENDING\"},"
                     "{\"field\":{\"fieldPath\":\"__name__\"},\"direction\":\"ASCENDING\"}]}"},
    };
    // normalize and the encoder are tested as a pair, since the orders the caller left out must be
    // present by the time the text is made.
    for (const Case& c : cases)
        EXPECT_EQ(cloud::rest::encodeStructuredQuery(cloud::normalize(c.query.querySpec()), store->names()).toStdString(),
                  c.expected.toStdString())
            << c.what;

    // Sent to the parent document; the answer keeps the service's order.
    route(QByteArray(kRoot) + "/rooms/r1:runQuery",
          {{200, "[{\"document\":" + restDocument("rooms/r1/posts/b", "{}", "2026-01-01T00:00:01Z")
                     + ",\"readTime\":\"x\"},{\"document\":" + restDocument("rooms/r1/posts/a", "{}", "2026-01-01T00:00:01Z")
                     + "},{\"readTime\":\"x\",\"skippedResults\":1}]"}});
    // The third element of the answer carries no document and must not be counted, hence two
    // results. They arrive as b, then a, and sorting them again by id would show up here.
    const cloud::QuerySnapshot snap = cloud::blockingWait(posts.orderBy("n").get());
    ASSERT_EQ(snap.size(), 2);
    EXPECT_EQ(snap.docs()[0].reference().path(), QStringLiteral("rooms/r1/posts/b"));
    EXPECT_EQ(snap.docs()[1].id(), QStringLiteral("a"));

    route(QByteArray(kRoot) + "/rooms/r1:runAggregationQuery",
          {{200, "[{\"result\":{\"aggregateFields\":{\"count\":{\"integerValue\":\"42\"}}},\"readTime\":\"x\"}]"}});
    // The count comes from the aggregation endpoint, which sends it as text, so no documents are
    // fetched to be counted.
    EXPECT_EQ(cloud::blockingWait(posts.count()), 42);

    // A bad query fails before anything is sent.
    const int sent = int(server.requests().size());
    // The inequality is on a but the first order is on b, which the store refuses by itself. The
    // equal request count afterwards proves that the server was not asked.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(posts.where("a", "<", 1).orderBy("b").get()); }).code(),
              QStringLiteral("invalid-argument"));
    EXPECT_EQ(server.requests().size(), sent);
}

// Two of the cases share HTTP status 400 and still need different codes, so the number alone
// cannot decide: the status word in the body does. For a missing document the message is the
// store's own and names the path that was to be updated.
TEST_F(RestStoreTest, FailuresMapByStatusNeverByText)
{
    const QByteArray commit = QByteArray(kRoot) + ":commit";
    struct Case {
        int status;
        const char* errorStatus;
        QString code;
        QString message; // empty: not checked
    };
    const Case cases[] = {
        {404, "NOT_FOUND", "not-found", "No document to update: users/u1"},
        {403, "PERMISSION_DENIED", "permission-denied", "Missing or insufficient permissions."},
        {400, "INVALID_ARGUMENT", "invalid-argument", "the emulator's own words"},
        {400, "FAILED_PRECONDITION", "failed-precondition", {}},
        {409, "ALREADY_EXISTS", "already-exists", {}},
        {500, "INTERNAL", "internal", {}},
    };
    for (const Case& c : cases) {
        // Replaces the answer for each case, so every update meets exactly one kind of failure.
        route(commit, {{c.status, apiError(c.status, c.errorStatus)}});
        const cloud::Error e = failureOf([&] { cloud::blockingWait(store->doc("users/u1").update({{"a", 1}})); });
        EXPECT_EQ(e.code(), c.code) << c.errorStatus;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(e.message(), c.message) << c.errorStatus;
        }
    }
    // Checked once after the loop, so it covers all six failures, the 500 included.
    EXPECT_TRUE(pauses->pauses.empty()); // none of these is retried
}

TEST_F(RestStoreTest, BusyAndSilentServiceRetries)
{
    const QByteArray doc = QByteArray(kRoot) + "/users/u1";
    const QByteArray commit = QByteArray(kRoot) + ":commit";
    const QByteArray okDoc = restDocument("users/u1", "{}", "2026-01-01T00:00:00Z");

    // 429 with Retry-After: that pause, then the answer; without it, the first backoff step.
    Reply busy{429, apiError(429, "RESOURCE_EXHAUSTED"), false, {{"Retry-After", "3"}}};
    // Three tries in a row: the first is told to wait 3 seconds, the second gets no advice and
    // waits 1 second, the third succeeds. The backoff for 429 thus starts at 1000 ms, while the
    // one for 503 below starts at 500 ms.
    route(doc, {busy, {429, apiError(429, "RESOURCE_EXHAUSTED")}, {200, okDoc}});
    EXPECT_TRUE(cloud::blockingWait(store->doc("users/u1").get()).exists());
    EXPECT_EQ(pauses->pauses, (std::vector<milliseconds>{milliseconds(3000), milliseconds(1000)}));

    // 503 five times: four doubling pauses, then the read fails as unavailable.
    pauses->pauses.clear();
    // The single answer serves every try. Five tries have four gaps between them, 500, 1000, 2000
    // and 4000 ms, and no pause follows the last one.
    route(doc, {{503, apiError(503, "UNAVAILABLE")}});
    const cloud::Error read = failureOf([&] { cloud::blockingWait(store->doc("users/u1").get()); });
    EXPECT_EQ(read.code(), QStringLiteral("unavailable"));
    EXPECT_EQ(pauses->pauses, (std::vector<milliseconds>{milliseconds(500), milliseconds(1000), milliseconds(2000),
                                                         milliseconds(4000)}));

    // A commit without an increment is sent again; with one it is sent once and reported.
    pauses->pauses.clear();
    route(commit, {{503, apiError(503, "UNAVAILABLE")}, {200, "{\"writeResults\":[{}]}"}});
    cloud::blockingWait(store->doc("users/u1").set({{"a", 1}}));
    EXPECT_EQ(requestsTo(commit).size(), 2);

    route(commit, {{503, apiError(503, "UNAVAILABLE")}, {200, "{\"writeResults\":[{}]}"}});
    // The server's record keeps growing through the test, so the increment's requests are counted
    // from here.
    const int before = int(requestsTo(commit).size());
    // After a 503 the client cannot tell whether the commit was applied. Setting a to 1 twice ends
    // the same, but a second increment by 1 could add 2, so the store gives up after one request
    // although a good answer is waiting.
    const cloud::Error lost = failureOf([&] {
        cloud::blockingWait(store->doc("users/u1").update({{"count", FieldValue::increment(1)}}));
    });
    EXPECT_EQ(requestsTo(commit).size(), before + 1);
    EXPECT_EQ(lost.code(), QStringLiteral("unavailable"));
    EXPECT_TRUE(lost.message().contains(QStringLiteral("may have been saved")));
    // Its own type, which reaches the caller through the awaits: not simply sent again.
    route(commit, {{503, apiError(503, "UNAVAILABLE")}, {200, "{\"writeResults\":[{}]}"}});
    // Checks the type as thrown. The code and message above would be the same for a plain
    // cloud::Error, which callers could not tell apart from a write that is fit to be repeated.
    EXPECT_THROW(cloud::blockingWait(store->doc("users/u1").update({{"count", FieldValue::increment(1)}})),
                 cloud::WriteOutcomeUnknown);
}

TEST_F(RestStoreTest, NoConnectionFailsAWriteAsUnavailable)
{
    // With the server closed, connections are refused before any request is passed on. That is
    // what separates this from a 503, where the request did arrive.
    server.close();
    const cloud::Error e = failureOf([&] { cloud::blockingWait(store->doc("users/u1").set({{"province", "Oran"}})); });
    EXPECT_EQ(e.text(), QStringLiteral("[firestore/unavailable] The cloud project cannot be reached. Nothing was "
                                       "saved; check the connection and try again."));
    EXPECT_EQ(pauses->pauses.size(), 4u); // a refused connection never arrived: retried, even with an increment
    pauses->pauses.clear();
    // The error itself is of no interest here. Four pauses mean five tries, the same as for the
    // plain set, so the increment did not cut the retries short.
    failureOf([&] { cloud::blockingWait(store->doc("users/u1").update({{"n", FieldValue::increment(1)}})); });
    EXPECT_EQ(pauses->pauses.size(), 4u);
    // Caught by hand because failureOf gives back a cloud::Error, while mayHaveBeenApplied is to
    // judge the exception as it was thrown.
    try {
        cloud::blockingWait(store->doc("users/u1").set({{"province", "Oran"}}));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& failure) {
        EXPECT_FALSE(cloud::mayHaveBeenApplied(failure)); // never sent: safe to send again
    }
}

// A 401 is answered by asking the authorizer for a new token and sending the same request again.
// The two recorded headers show the old token first and the new one second.
TEST_F(RestStoreTest, ExpiredTokenIsRefreshedOnceThenTheCallRepeats)
{
    const QByteArray doc = QByteArray(kRoot) + "/users/u1";
    route(doc, {{401, apiError(401, "UNAUTHENTICATED")}, {200, restDocument("users/u1", "{}", "2026-01-01T00:00:00Z")}});
    EXPECT_TRUE(cloud::blockingWait(store->doc("users/u1").get()).exists());
    EXPECT_EQ(authorizer->refreshes, 1);
    const auto sent = requestsTo(doc);
    // Both entries are indexed next, so the test must stop here if the count is wrong.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + kToken1);
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + kToken2);

    // Refused twice: one refresh only, then the failure.
    route(doc, {{401, apiError(401, "UNAUTHENTICATED")}});
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(store->doc("users/u1").get()); }).code(),
              QStringLiteral("unauthenticated"));
    // The counter runs on from the first half: one refresh there and one here. A client that
    // refreshed after each 401 would exceed two.
    EXPECT_EQ(authorizer->refreshes, 2);
}

// The transaction reads a and b but writes a and c, which gives the three cases a commit must tell
// apart: read and written, read only, and written without being read.
TEST_F(RestStoreTest, TransactionsCarryWhatTheyReadAndRetryConflicts)
{
    const QByteArray batchGet = QByteArray(kRoot) + ":batchGet";
    const QByteArray commit = QByteArray(kRoot) + ":commit";
    const QByteArray foundA = "[{\"found\":" + restDocument("wallets/a", "{\"credit\":{\"doubleValue\":10}}",
                                                             "2026-01-01T00:00:00.000007Z")
                            + "}]";
    const QByteArray missingB = "[{\"missing\":\"projects/demo-p/databases/(default)/documents/wallets/b\"}]";
    // Both reads go to the same batchGet path, so the answer is picked by the document named in
    // the body. A queue per path would tie the answers to the order of the reads.
    server.setHandler([this, foundA, missingB](const HttpTestServer::Request& r) {
        if (routeOf(r).endsWith(":batchGet"))
            return Reply{200, r.body.contains("wallets/a") ? foundA : missingB};
        // Any other path needs an answer set through route() beforehand, because front() requires
        // a queue that is not empty.
        auto& queue = routes[routeOf(r)];
        Reply reply = queue.front();
        // The last answer stays in the queue and repeats, which is why a single 409 is enough for
        // the five failing attempts further down.
        if (queue.size() > 1)
            queue.pop_front();
        return reply;
    });
    // The emulator's answers to stale reads: 400 FAILED_PRECONDITION, 409 ALREADY_EXISTS.
    route(commit, {{400, apiError(400, "FAILED_PRECONDITION")},
                   {409, apiError(409, "ALREADY_EXISTS")},
                   {200, "{\"writeResults\":[{}]}"}});
    int runs = 0;
    auto a = store->doc("wallets/a");
    auto b = store->doc("wallets/b");
    auto c = store->doc("wallets/c");
    auto move = [a, b, c, &runs](cloud::Transaction t) -> QCoro::Task<> {
        ++runs;
        const cloud::DocumentSnapshot sa = co_await t.get(a);
        co_await t.get(b);
        // An increment does not stop these retries: a commit refused for a conflict was not
        // applied, so running the body again cannot add the amount twice.
        ValueMap change{{"credit", FieldValue::increment(-2.5)}};
        t.update(a, change);
        ValueMap fresh{{"credit", 2.5}};
        t.set(c, fresh);
    };
    cloud::blockingWait(store->runTransaction(move));
    // Two refused commits and one that succeeds make three runs of the body with two pauses
    // between them.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(pauses->pauses.size(), 2u);
    const QByteArray last = requestsTo(commit).back().body;
    // The update time goes back exactly as it was read, down to the microsecond. It stands for
    // document a; b was missing and is not written, so it gets a verify entry which demands that
    // it still does not exist.
    EXPECT_TRUE(last.contains("\"currentDocument\":{\"updateTime\":\"2026-01-01T00:00:00.000007Z\"}")) << last.data();
    EXPECT_TRUE(last.contains("{\"verify\":\"projects/demo-p/databases/(default)/documents/wallets/b\","
                              "\"currentDocument\":{\"exists\":false}}"))
        << last.data();
    EXPECT_FALSE(last.contains("wallets/c\",\"currentDocument")); // not read: no precondition

    // Conflicts every time: five attempts, then the caller sees "aborted".
    route(commit, {{409, apiError(409, "ABORTED")}});
    // The lambda holds runs by reference, so resetting it here starts a fresh count for the second
    // transaction.
    runs = 0;
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(store->runTransaction(move)); }).code(), QStringLiteral("aborted"));
    EXPECT_EQ(runs, 5);
}

TEST_F(RestStoreTest, ListenersPollRideOutAnOutageAndStopOnRefusal)
{
    const QByteArray batchGet = QByteArray(kRoot) + ":batchGet";
    auto found = [](const char* n, const char* updateTime) {
        return Reply{200, "[{\"found\":" + restDocument("users/a", QByteArray("{\"n\":{\"integerValue\":\"") + n + "\"}}",
                                                        updateTime)
                              + "}]"};
    };
    // Both polling intervals are 20 ms, so many polls fit into each wait.
    auto fast = makeStore(milliseconds(20), milliseconds(20));
    route(batchGet, {found("1", "2026-01-01T00:00:01Z")});
    QList<Value> seen;
    QStringList errors;
    QObject context;
    auto registration = fast->doc("users/a").snapshots(
        &context, [&](const cloud::DocumentSnapshot& s) { seen << s.get("n"); },
        [&](const cloud::Error& e) { errors << e.code(); });
    // Waits for requests instead of snapshots, since the later polls are expected to raise none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(batchGet).size() >= 3; }, 5000));
    EXPECT_EQ(seen, QList<Value>{1}); // polls that find the same update time raise nothing

    // The service goes away: the listener stays, says so once, and resumes.
    route(batchGet, {{503, apiError(503, "UNAVAILABLE")}});
    const qsizetype before = requestsTo(batchGet).size();
    // Twelve more requests are more than two full rounds of five tries, so the outage lasts beyond
    // a single failed poll and a notice per poll would be logged more than once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(batchGet).size() >= before + 12; }, 5000));
    // The answer needs a newer update time as well as a new value; with the old time the poll
    // would count as unchanged and raise no snapshot.
    route(batchGet, {found("2", "2026-01-01T00:00:02Z")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000));
    EXPECT_EQ(seen.back(), Value(2));
    // An outage is reported in the log alone; the error callback is kept for failures that end the
    // listener.
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(log.lines().filter("Listening paused").size(), 1) << log.joined().toStdString();
    EXPECT_TRUE(log.contains("Listening resumed"));

    // A refusal arrives once and stops the listener.
    route(batchGet, {{403, apiError(403, "PERMISSION_DENIED")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 5000));
    EXPECT_EQ(errors, QStringList{"permission-denied"});
    // Counted after the error has arrived, so a request sent before the listener stopped is not
    // mistaken for a new poll.
    const qsizetype stopped = requestsTo(batchGet).size();
    QTest::qWait(100); // five poll periods: none may come
    EXPECT_EQ(requestsTo(batchGet).size(), stopped);
}

// With timers of ten minutes the second snapshot can come just from the store's own commit, which
// must wake its listeners.
TEST_F(RestStoreTest, OwnCommitRepollsAtOnce)
{
    const QByteArray runQuery = QByteArray(kRoot) + ":runQuery";
    // Timers that would not fire within the test: only the commit can start the second poll.
    auto slow = makeStore(milliseconds(600000), milliseconds(600000));
    route(runQuery, {{200, "[{\"document\":" + restDocument("posts/p", "{}", "2026-01-01T00:00:01Z") + "}]"}});
    route(QByteArray(kRoot) + ":commit", {{200, "{\"writeResults\":[{}]}"}});
    int snapshots = 0;
    QObject context;
    auto registration = slow->collection("posts").snapshots(&context, [&](const cloud::QuerySnapshot&) { ++snapshots; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshots == 1; }, 5000));
    // Must be in place before the commit, because the new poll may start as soon as that is done.
    // The later update time makes the result count as changed; with the same one there would be a
    // poll but no second snapshot.
    route(runQuery, {{200, "[{\"document\":" + restDocument("posts/p", "{}", "2026-01-01T00:00:02Z") + "}]"}});
    cloud::blockingWait(slow->doc("posts/p").set({{"a", 1}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshots == 2; }, 5000));
    // One poll when listening began and one for the commit, so a single write does not set off
    // several.
    EXPECT_EQ(requestsTo(runQuery).size(), 2);
}

// A store dropped while a listener's poll waits, on the service or in a pause
// between tries, goes at once, and so does all its poll held: nothing is left
// waiting for an event loop that may not run again (as when the program ends).
TEST_F(RestStoreTest, DroppingTheStoreEndsItsPollAtOnce)
{
    struct Case {
        const char* name;
        bool query;
        Reply reply;
    };
    // The third member of Reply, when true, makes the server keep the request open without
    // answering. The last case gets a 503 instead, so its poll is caught between two tries.
    const Case cases[] = {
        {"query read the service holds", true, Reply{200, {}, true}},
        {"document read the service holds", false, Reply{200, {}, true}},
        {"query read pausing before its next try", true, Reply{503, apiError(503, "UNAVAILABLE")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = QByteArray(kRoot) + (c.query ? ":runQuery" : ":batchGet");
        route(path, {c.reply});
        bool pausing = false;
        cloud::rest::Timing timing; // the event loop's timer, for an hour
        // The client asks for a random number when it works out a pause, so this call doubles as
        // the sign that a pause is about to begin.
        timing.random = [&pausing] {
            pausing = true;
            return 1.0;
        };
        const milliseconds hour = std::chrono::hours(1);
        // With every delay at an hour, no pause can run out during the test; a poll that ends has
        // been ended by dropping the store.
        auto hourly = std::make_shared<cloud::rest::RestClient>(kApiKey, timing,
                                                                cloud::rest::RetryPolicy{5, hour, hour, hour});
        cloud::rest::FirestoreOptions o;
        o.baseUrl = server.base();
        o.projectId = QStringLiteral("demo-p");
        o.listen = cloud::rest::ListenTransport::Poll;
        // Taken before the store exists. The store and whatever its poll still holds add to this
        // count, so a return to the same number afterwards means that they have let go.
        const long holders = authorizer.use_count();
        auto doomed = cloud::rest::RestFirestore::create(hourly, authorizer, o);
        const std::weak_ptr<cloud::rest::RestFirestore> weak = doomed;
        // The first and third cases share the runQuery path, so a request left over from the
        // earlier one must not satisfy the wait below.
        const qsizetype sent = requestsTo(path).size();
        QObject context;
        auto registration =
            c.query ? doomed->collection("posts").snapshots(&context, [](const cloud::QuerySnapshot&) {})
                    : doomed->doc("posts/p").snapshots(&context, [](const cloud::DocumentSnapshot&) {});
        // The store may be dropped only once the poll is really suspended: the request has arrived
        // and is either being held or has led to a pause.
        ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(path).size() > sent && (c.reply.hold || pausing); }, 5000));

        // The registration and its context are still alive here, so this also shows that a
        // listener's handle does not keep the store going.
        doomed.reset();
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(authorizer.use_count(), holders) << "a frame of the poll is still waiting";
        // What the ended request still had queued finds nothing to resume.
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletions, so objects given to deleteLater()
        // need this separate call before the log is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(log.contains("listener")) << log.joined().toStdString();
    }
}
