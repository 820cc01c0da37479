// The Listen stream against a fake of the service's gRPC interface on the
// loopback interface: what it sends (token, resume tokens, targets), how it
// reads the service's answers, and when it leaves listeners to polling.
#include "rest_fixture.h"

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

namespace {

namespace v1 = google::firestore::v1;
using Stream = grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>;

// What one call of the fake service saw.
struct CallSeen {
    // Stays empty when the call carried no authorization metadata, so a missing token shows up as
    // a mismatch in the tests.
    std::string authorization;
    // In the order the script read them; a request the client sent but no script has read yet is
    // not here.
    std::vector<v1::ListenRequest> requests;
};

// Each call runs the test's script for its number (0, 1, ...); the script's
// status ends the call. Everything seen is recorded.
class FakeListenService final : public v1::Firestore::Service {
public:
    using Script = std::function<grpc::Status(int call, grpc::ServerContext*, Stream*, FakeListenService&)>;
    // Runs on a thread of the gRPC server, not on the test's thread, so a test sets it before its
    // store opens a stream.
    Script script;

    // The call's number is its index in m_calls. Taking the size and appending the entry under one
    // lock keeps numbers distinct even when two calls overlap.
    grpc::Status Listen(grpc::ServerContext* context, Stream* stream) override
    {
        int n = 0;
        {
            // This lock ends with the block, before the script runs: the script calls read(),
            // which takes the same mutex, and std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(m_mutex);
            n = int(m_calls.size());
            CallSeen seen;
            auto auth = context->client_metadata().find("authorization");
            // gRPC hands metadata out as a pointer and a length with no promised terminator, so
            // the copy needs the size.
            if (auth != context->client_metadata().end())
                seen.authorization = std::string(auth->second.data(), auth->second.size());
            m_calls.push_back(seen);
        }
        return script(n, context, stream, *this);
    }

    // Reads the next request of call n (false when the call ended).
    bool read(int n, Stream* stream, v1::ListenRequest* r)
    {
        // Blocks until the client sends something, so it stays outside the lock; otherwise calls()
        // would hang the test's thread for as long as the stream is quiet.
        if (!stream->Read(r))
            return false;
        std::lock_guard lock(m_mutex);
        // Looked up by number each time, because a later call's push_back may move the entries of
        // m_calls.
        m_calls[size_t(n)].requests.push_back(*r);
        return true;
    }
    // Returns a copy, which the test can examine while server threads go on recording. It does not
    // grow afterwards, so a test that waits for a further request calls this again.
    std::vector<CallSeen> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::vector<CallSeen> m_calls;
};

// Holds the call open until the client goes away.
grpc::Status holdOpen(grpc::ServerContext* context, Stream* stream, FakeListenService& service, int n)
{
    // The requests read here are still recorded through read(); only their contents are ignored.
    // The loop ends when the client closes its side or the call is cancelled.
    v1::ListenRequest r;
    while (service.read(n, stream, &r)) {
    }
    return context->IsCancelled() ? grpc::Status::CANCELLED : grpc::Status::OK;
}

// The document has the single field "n". The second is added to a fixed base, which lets a test
// give documents earlier or later update times.
v1::ListenResponse documentChange(const std::string& name, std::int64_t n, int target, int second)
{
    v1::ListenResponse r;
    v1::Document* d = r.mutable_document_change()->mutable_document();
    d->set_name(name);
    (*d->mutable_fields())["n"].set_integer_value(n);
    d->mutable_update_time()->set_seconds(1767225600 + second);
    // Names the target the document belongs to; the id has to be one the client sent in an
    // add_target request.
    r.mutable_document_change()->add_target_ids(target);
    return r;
}

// An empty target list makes the change apply to every target on the stream. The read time is left
// unset unless asked for, since its presence is what marks a consistent point.
v1::ListenResponse targetChange(v1::TargetChange::TargetChangeType type, std::vector<int> targets,
                                const std::string& resumeToken, bool readTime = false)
{
    v1::ListenResponse r;
    v1::TargetChange* c = r.mutable_target_change();
    c->set_target_change_type(type);
    for (int t : targets)
        c->add_target_ids(t);
    c->set_resume_token(resumeToken);
    if (readTime)
        c->mutable_read_time()->set_seconds(1767225600);
    return r;
}

// Everything is consistent now.
v1::ListenResponse consistent(const std::string& resumeToken)
{
    // No target ids, no change and a read time: the client may now show what it has gathered. The
    // tests send this after documents and CURRENT, and expect a listener's state only from then
    // on.
    return targetChange(v1::TargetChange::NO_CHANGE, {}, resumeToken, true);
}

// Runs the fake gRPC service beside the REST server of the base fixture, so a test can point a
// store at either one. Both share the base's client and authorizer, which record pauses and token
// refreshes.
class ListenStreamTest : public RestStoreTest {
protected:
    // Declared before grpcServer, so it is destroyed after it: the server holds a plain pointer to
    // the service.
    FakeListenService service;
    std::unique_ptr<grpc::Server> grpcServer;
    int grpcPort = 0;
    // The full resource name used on the wire; the tests ask the store for the same document as
    // "users/a".
    const std::string docName = "projects/demo-p/databases/(default)/documents/users/a";

    void SetUp() override
    {
        RestStoreTest::SetUp();
        grpc::ServerBuilder builder;
        // Port 0 lets the system choose a free port. BuildAndStart fills in grpcPort, so the
        // number is usable only after that call.
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &grpcPort);
        builder.RegisterService(&service);
        grpcServer = builder.BuildAndStart();
        ASSERT_TRUE(grpcServer);
    }
    void TearDown() override
    {
        // Calls still open at the deadline are cancelled, so a script waiting in read() cannot
        // hold up the end of the test. The base then searches the log for the key and tokens.
        grpcServer->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
        RestStoreTest::TearDown();
    }
    // Without a base the store talks to the fake gRPC service; with server.base() it talks to the
    // REST server, which has the polling routes.
    std::shared_ptr<cloud::rest::RestFirestore> streamStore(cloud::rest::ListenTransport listen, QString base = {})
    {
        cloud::rest::FirestoreOptions o;
        o.baseUrl = base.isEmpty() ? QStringLiteral("http://127.0.0.1:%1").arg(grpcPort) : base;
        o.projectId = QStringLiteral("demo-p");
        // Short polls, so that a listener which falls back to polling repeats its request several
        // times within a test's 100 ms wait.
        o.documentPoll = milliseconds(20);
        o.queryPoll = milliseconds(20);
        o.listen = listen;
        return cloud::rest::RestFirestore::create(client, authorizer, o);
    }
};

} // namespace

// Three calls in a row: the first shows n = 1 and breaks, the second is refused for its token, the
// third resumes and reports a deletion. The listener must see two states and nothing of the
// reconnecting.
TEST_F(ListenStreamTest, ReconnectsWithAFreshTokenAfterARefusalAndResumesItsTargets)
{
    service.script = [this](int n, grpc::ServerContext* context, Stream* stream, FakeListenService& s) {
        v1::ListenRequest r;
        if (!s.read(n, stream, &r))
            return grpc::Status::CANCELLED;
        // The client chooses target ids, so the script answers with the id it was just given
        // instead of a fixed one.
        const int target = r.add_target().target_id();
        switch (n) {
        case 0: // the first state, then the connection breaks
            stream->Write(documentChange(docName, 1, target, 1));
            // This token is overtaken by "token-b" in the next message; the reconnect must send
            // the later one.
            stream->Write(targetChange(v1::TargetChange::CURRENT, {target}, "token-a"));
            stream->Write(consistent("token-b"));
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "gone");
        case 1: return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "expired");
        default: // resumed: only what changed since, here a deletion
            stream->Write(targetChange(v1::TargetChange::CURRENT, {target}, "token-c"));
            stream->Write(consistent("token-c")); // nothing changed yet: no new state
            {
                v1::ListenResponse gone;
                gone.mutable_document_delete()->set_document(docName);
                gone.mutable_document_delete()->add_removed_target_ids(target);
                stream->Write(gone);
            }
            stream->Write(consistent("token-d"));
            // Returning here would end the call, make the client connect again and spoil the count
            // of three calls.
            return holdOpen(context, stream, s, n);
        }
    };
    // Hides the fixture's own store, which is set to poll the REST server.
    auto store = streamStore(cloud::rest::ListenTransport::Stream);
    QList<Value> seen;
    QObject context;
    auto registration = store->doc("users/a").snapshots(&context, [&](const cloud::DocumentSnapshot& s) {
        seen << (s.exists() ? s.get("n") : Value("missing"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 5000));
    // Leaves time for a surplus state or a fourth call to appear before the checks.
    QTest::qWait(100);
    EXPECT_EQ(seen, (QList<Value>{1, "missing"}));
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].authorization, "Bearer " + kToken1.toStdString());
    // The first call ended as UNAVAILABLE, which says nothing against the token, so the second try
    // still uses it.
    EXPECT_EQ(calls[1].authorization, "Bearer " + kToken1.toStdString());
    EXPECT_EQ(calls[2].authorization, "Bearer " + kToken2.toStdString()) << "refreshed after the refusal";
    EXPECT_EQ(authorizer->refreshes, 1);
    std::vector<std::string> resumeTokens;
    for (const CallSeen& c : calls) {
        ASSERT_FALSE(c.requests.empty());
        EXPECT_EQ(c.requests[0].database(), "projects/demo-p/databases/(default)");
        EXPECT_EQ(c.requests[0].add_target().documents().documents(0), docName);
        resumeTokens.push_back(c.requests[0].add_target().resume_token());
    }
    // The first call had nothing to resume. The second was refused before it received any message,
    // so the third sends "token-b" once more.
    EXPECT_EQ(resumeTokens, (std::vector<std::string>{"", "token-b", "token-b"}));
    // The REST client's backoff: the first pause after each failure in a row.
    EXPECT_EQ(pauses->pauses, (std::vector<milliseconds>{milliseconds(500), milliseconds(500)}));
    EXPECT_EQ(store->streamConnections(), 3);
}

// Three listeners share one call. One gets two documents and is then reset by a count mismatch,
// one learns its document is missing, one is refused; none of these may disturb the others.
TEST_F(ListenStreamTest, OneStreamCarriesEveryTargetAndTheirFates)
{
    // Targets in the order the client adds them: a query, a document, a second query.
    std::mutex mutex;
    std::condition_variable allAdded;
    service.script = [&](int n, grpc::ServerContext* context, Stream* stream, FakeListenService& s) {
        std::vector<int> targets;
        v1::ListenRequest r;
        // Answers only after all three targets are added, so targets[0] to targets[2] follow the
        // order of the snapshots calls below and the first recorded requests are the three adds.
        while (targets.size() < 3 && s.read(n, stream, &r))
            if (r.has_add_target())
                targets.push_back(r.add_target().target_id());
        if (targets.size() < 3)
            return grpc::Status::CANCELLED;
        const std::string root = "projects/demo-p/databases/(default)/documents/";
        // The query gets two documents, unordered; the document none (missing).
        stream->Write(documentChange(root + "posts/b", 2, targets[0], 1));
        // Sent after "b" although its n is smaller: the page {"a", "b"} shows that the client
        // sorts by the query's order, not by arrival.
        stream->Write(documentChange(root + "posts/a", 1, targets[0], 1));
        // One message makes both targets current. The document's target got no document before it,
        // which is how its listener learns that the document does not exist.
        stream->Write(targetChange(v1::TargetChange::CURRENT, {targets[0], targets[1]}, "t1"));
        // The second query is refused.
        v1::ListenResponse refused = targetChange(v1::TargetChange::REMOVE, {targets[2]}, "");
        // The cause turns the removal into an error for the listener: PERMISSION_DENIED arrives
        // there as "permission-denied".
        refused.mutable_target_change()->mutable_cause()->set_code(grpc::StatusCode::PERMISSION_DENIED);
        refused.mutable_target_change()->mutable_cause()->set_message("rules");
        stream->Write(refused);
        // Comes after the refusal, so the two remaining listeners must still get their states on
        // the same stream.
        stream->Write(consistent("t2"));
        // The service counts one document where the client holds two: the
        // client listens to that query afresh, without a resume token.
        v1::ListenResponse filter;
        filter.mutable_filter()->set_target_id(targets[0]);
        filter.mutable_filter()->set_count(1);
        stream->Write(filter);
        // Keeps reading after the fresh listen too, so the removal at the end of the test is also
        // recorded. Requests that only remove a target need no answer.
        while (s.read(n, stream, &r))
            if (r.has_add_target()) {
                const int fresh = r.add_target().target_id();
                // Only "b" is sent for the fresh target. A client that kept the old target's
                // documents would show "a" and "b" again instead of {"b"}.
                stream->Write(documentChange(root + "posts/b", 2, fresh, 1));
                stream->Write(targetChange(v1::TargetChange::CURRENT, {fresh}, "t3"));
                stream->Write(consistent("t3"));
            }
        return context->IsCancelled() ? grpc::Status::CANCELLED : grpc::Status::OK;
    };
    auto store = streamStore(cloud::rest::ListenTransport::Stream);
    QList<QStringList> pages;
    QList<bool> docStates;
    QStringList errors;
    QObject context;
    auto q1 = store->collection("posts").orderBy("n").snapshots(&context, [&](const cloud::QuerySnapshot& s) {
        QStringList ids;
        for (const auto& d : s.docs())
            ids << d.id();
        pages << ids;
    });
    auto d1 = store->doc("users/a").snapshots(&context, [&](const cloud::DocumentSnapshot& s) { docStates << s.exists(); });
    // The snapshot callback writes to the same list as the error callback, so the check for
    // exactly one error also proves that no snapshot came.
    auto q2 = store->collection("secret").snapshots(
        &context, [&](const cloud::QuerySnapshot&) { errors << "snapshot"; },
        [&](const cloud::Error& e) { errors << e.code(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.size() == 2; }, 5000));
    EXPECT_EQ(pages, (QList<QStringList>{{"a", "b"}, {"b"}}));
    // Still a single entry: listening afresh to the query did not show the document's state a
    // second time.
    EXPECT_EQ(docStates, QList<bool>{false});
    EXPECT_EQ(errors, QStringList{"permission-denied"});
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 1u) << "one stream for every target";
    // Three adds, then the removal of the mismatched query at index 3 and its new add at index 4.
    ASSERT_GE(calls[0].requests.size(), 5u);
    EXPECT_EQ(calls[0].requests[3].remove_target(), calls[0].requests[0].add_target().target_id());
    EXPECT_TRUE(calls[0].requests[4].add_target().resume_token().empty());
    // The test asks for one order, by "n"; the client sends it together with a second one.
    EXPECT_TRUE(calls[0].requests[0].add_target().query().structured_query().order_by_size() == 2);

    // A listener removed takes its target off the stream.
    d1.remove();
    // Asks the service again on each turn, because the copy in calls was taken before the removal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls()[0].requests.size() == 6; }, 5000));
    EXPECT_EQ(service.calls()[0].requests[5].remove_target(), calls[0].requests[1].add_target().target_id());
}

// A store set to Auto gives up on the stream after three failed tries and polls; one set to Stream
// meets the same server and goes on trying.
TEST_F(ListenStreamTest, AStreamThatCannotBeOpenedLeavesListenersToPollingSayingSoOnce)
{
    // The REST test server speaks no gRPC: the stream fails, three times, then the listeners poll.
    route(QByteArray(kRoot) + ":batchGet",
          {{200, "[{\"found\":" + restDocument("users/a", "{\"n\":{\"integerValue\":\"1\"}}", "2026-01-01T00:00:01Z")
                     + "}]"}});
    auto store = streamStore(cloud::rest::ListenTransport::Auto, server.base());
    QList<Value> seen;
    QObject context;
    auto registration = store->doc("users/a").snapshots(&context, [&](const cloud::DocumentSnapshot& s) {
        seen << s.get("n");
    });
    // True as soon as the listener is added, since the failed tries are still to come; it turns
    // false once the store has fallen back.
    EXPECT_TRUE(store->streaming());
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 10000));
    // Several polls of 20 ms fit in here. They all bring the same document, so seen must stay at
    // one entry.
    QTest::qWait(100);
    EXPECT_FALSE(store->streaming());
    EXPECT_EQ(seen, QList<Value>{1});
    EXPECT_EQ(log.lines().filter("polling instead").size(), 1) << log.joined().toStdString();
    EXPECT_EQ(pauses->pauses.size(), 2u) << "two pauses between the three tries";

    // Forced onto the stream, it never polls: it keeps trying.
    registration.remove();
    // Ends the polling store first, so that it makes no tries or polls while the second one is
    // watched.
    store.reset();
    auto forced = streamStore(cloud::rest::ListenTransport::Stream, server.base());
    auto other = forced->doc("users/b").snapshots(&context, [&](const cloud::DocumentSnapshot&) { seen << 0; });
    // Five is past the three tries after which Auto gave up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return forced->streamConnections() >= 5; }, 10000));
    EXPECT_TRUE(forced->streaming());
    // The polls for "users/a" are recorded under this route too, so the check looks for the
    // document's name instead of counting requests.
    for (const auto& r : requestsTo(QByteArray(kRoot) + ":batchGet"))
        EXPECT_FALSE(r.body.contains("users/b")) << "a poll of the forced stream's document";
    EXPECT_EQ(seen.size(), 1);
}

// A stream keeps the token it was opened with. When the account gives another one, adding a
// listener must open a new stream that takes over the earlier targets.
TEST_F(ListenStreamTest, AListenerAddedUnderAnotherTokenGetsAStreamOpenedWithIt)
{
    // Each call answers every target it is given as current and empty.
    service.script = [](int n, grpc::ServerContext* context, Stream* stream, FakeListenService& s) {
        v1::ListenRequest r;
        while (s.read(n, stream, &r))
            if (r.has_add_target()) {
                // No document precedes CURRENT, so each listener gets one state saying that its
                // document is missing.
                stream->Write(targetChange(v1::TargetChange::CURRENT, {r.add_target().target_id()}, "t"));
                stream->Write(consistent("t"));
            }
        return context->IsCancelled() ? grpc::Status::CANCELLED : grpc::Status::OK;
    };
    auto store = streamStore(cloud::rest::ListenTransport::Stream);
    int states = 0;
    QObject context;
    auto first = store->doc("users/a").snapshots(&context, [&](const cloud::DocumentSnapshot&) { ++states; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return states == 1; }, 5000));
    auto second = store->doc("users/b").snapshots(&context, [&](const cloud::DocumentSnapshot&) { ++states; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return states == 2; }, 5000));
    ASSERT_EQ(service.calls().size(), 1u) << "the same account keeps its stream";

    // FakeAuthorizer gives the second token whenever this count is not zero, even when no refresh
    // is asked for, so the client is not told of the change.
    authorizer->refreshes = 1; // signed in again: the account now gives the second token
    auto third = store->doc("users/c").snapshots(&context, [&](const cloud::DocumentSnapshot&) { ++states; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return states == 3; }, 5000));
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].authorization, "Bearer " + kToken2.toStdString());
    std::vector<std::string> added;
    for (const v1::ListenRequest& r : calls[1].requests)
        added.push_back(r.add_target().documents().documents(0));
    const std::string root = "projects/demo-p/databases/(default)/documents/users/";
    // The two earlier documents move to the new stream along with the added one, in the order they
    // were first listened to.
    EXPECT_EQ(added, (std::vector<std::string>{root + "a", root + "b", root + "c"}));
    QTest::qWait(100);
    // The new stream answers all three targets, so showing "a" and "b" again would make this 5.
    EXPECT_EQ(states, 3) << "states already shown are not shown again";
}

// With no module to load, a store set to Auto must poll quietly and one set to Stream must report
// an error to each listener.
TEST_F(ListenStreamTest, AStreamModuleThatCannotBeLoadedLeavesAutoToPollingAndFailsAStreamOnlyListener)
{
    // The module stays loaded for the life of the process: this case needs a
    // process in which no earlier case loaded it (ctest runs each alone).
    if (cloud::rest::ListenStream::moduleLoaded())
        GTEST_SKIP() << "the stream's module was loaded by an earlier case in this process";
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // This setting belongs to the process, not to a store, so it has to be in place before a store
    // first tries to load the module.
    cloud::rest::ListenStream::setModuleFolder(empty.path());
    // Puts the setting back however the test ends, including an early return from a failed ASSERT.
    // It is declared after the folder, so it runs before the folder is deleted.
    struct Reset {
        ~Reset() { cloud::rest::ListenStream::setModuleFolder(QString()); }
    } reset;
    route(QByteArray(kRoot) + ":batchGet",
          {{200, "[{\"found\":" + restDocument("users/a", "{\"n\":{\"integerValue\":\"1\"}}", "2026-01-01T00:00:01Z")
                     + "}]"}});

    struct Case {
        cloud::rest::ListenTransport listen;
        QList<Value> seen;       // what the listener shows
        bool failed;             // whether it reports an error
        int loggedFallbacks;     // "polling instead" lines in the log
    };
    const Case cases[] = {
        {cloud::rest::ListenTransport::Auto, {1}, false, 1},
        {cloud::rest::ListenTransport::Stream, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.listen));
        // Each case counts its own fallback lines only.
        log.clear();
        auto store = streamStore(c.listen, server.base());
        QList<Value> seen;
        QStringList errors;
        QObject context;
        auto first = store->doc("users/a").snapshots(
            &context, [&](const cloud::DocumentSnapshot& s) { seen << s.get("n"); },
            [&](const cloud::Error& e) { errors << e.text(); });
        // A second listener on the same store neither retries the load nor logs again.
        auto second = store->doc("users/a").snapshots(
            &context, [&](const cloud::DocumentSnapshot&) {}, [&](const cloud::Error& e) { errors << e.text(); });
        // Either outcome ends the wait, so a case that goes the wrong way fails at the checks
        // below instead of timing out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty() || !errors.isEmpty(); }, 10000));
        QTest::qWait(100);
        EXPECT_EQ(seen, c.seen);
        // Without the module no connection is even tried, unlike a server that refuses the stream.
        EXPECT_EQ(store->streamConnections(), 0);
        if (c.failed) {
            // One error for each of the two listeners. The ASSERT also guards the access to
            // errors[0].
            ASSERT_EQ(errors.size(), 2);
            EXPECT_TRUE(errors[0].contains("cannot be loaded")) << errors[0].toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            EXPECT_FALSE(store->streaming());
        }
        EXPECT_EQ(log.lines().filter("polling instead").size(), c.loggedFallbacks) << log.joined().toStdString();
    }
    // The failed loads must not leave the module marked as loaded.
    EXPECT_FALSE(cloud::rest::ListenStream::moduleLoaded());
}
