/*
 * Keeps live listens on Firestore documents and queries over one bidirectional gRPC stream shared
 * by all targets, and reconnects when it ends. addDocument and addQuery register a target, and
 * run() takes a token, opens a Connection and queues an add request for each registered target. A
 * writer thread sends the queue while a reader thread turns each answer into an Event and posts it
 * to m_receiver. handle() then updates the targets there, and deliverConsistent calls back once
 * the service reports a consistent point. ended() pauses and runs again, or gives up. Target state
 * has no lock, so the public methods belong on the thread that created the stream.
 */
#include "cloud/firestore/grpc/grpc_listen_stream.h"

#include "cloud/firestore/rest/rest_firestore.h"
#include "common/log.h"
#include "common/spawn.h"

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <google/protobuf/util/json_util.h>
#include <grpcpp/grpcpp.h>

#include <QPointer>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace cloud::rest {

namespace v1 = google::firestore::v1;

// What the reader thread hands over, copied out of the protobuf message into plain values, because
// the reader goes on to reuse that message for its next Read.
struct GrpcListenStream::Event {
    enum class Kind { Change, Document, Gone, Filter, Ended } kind = Kind::Ended;
    int changeType = 0;
    std::vector<int> targetIds;
    std::vector<int> removedTargetIds;
    QByteArray resumeToken;
    // Records just whether the change carried a read time. handle() needs its presence, not its
    // value, to recognise a consistent point.
    bool readTime = false;
    int code = 0;    // a change's cause, or how the stream ended
    QString message;
    std::optional<RestDocument> doc;
    QString path;    // Gone: the document's path
    int count = 0;   // Filter: how many documents the target holds
};

// One try: the stream with its two threads. The reader opens the stream,
// reads until it ends, waits for the writer, then posts the end; the owner
// joins both once that arrived (or cancels first, when it goes away).
struct GrpcListenStream::Connection {
    // A ClientContext serves a single call, so a Connection is never reopened; run() builds a new
    // one. Members are destroyed in reverse order, which lets the stream go before the stub,
    // channel and context it works on.
    grpc::ClientContext context;
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<v1::Firestore::Stub> stub;
    std::unique_ptr<grpc::ClientReaderWriter<v1::ListenRequest, v1::ListenResponse>> stream;
    // Guards out, opened, closing and writerDone. The stream pointer is not covered: the reader
    // sets it before raising opened, and the writer touches it only after seeing opened.
    std::mutex mutex;
    std::condition_variable wake;
    // Requests in the order they must reach the service. It may fill before the stream is open;
    // the writer holds them until then.
    std::deque<v1::ListenRequest> out;
    bool opened = false;
    bool closing = false;
    bool writerDone = false;
    std::thread reader;
    std::thread writer;

    // Called by the owner and does not wait for the network, as the writer releases the mutex
    // while it writes.
    void push(v1::ListenRequest r)
    {
        {
            std::lock_guard lock(mutex);
            out.push_back(std::move(r));
        }
        // The reader and the writer wait on this same condition for different things, so both are
        // woken and each rechecks its own predicate.
        wake.notify_all();
    }
    // Ends the try and returns once both threads are gone. It must not run on either of them,
    // since a thread cannot join itself.
    void close()
    {
        // Cancelling comes first: it makes a blocked Read or Write return. Without it the joins
        // below could wait for as long as the service keeps the stream open.
        context.TryCancel();
        {
            // The flag changes under the mutex so that the writer cannot test it, miss the wake-up
            // and then sleep for good.
            std::lock_guard lock(mutex);
            closing = true;
        }
        wake.notify_all();
        if (reader.joinable())
            reader.join();
        if (writer.joinable())
            writer.join();
    }
};

namespace {

// The table is indexed by the numeric gRPC code, so its order is fixed: code 5 gives NOT_FOUND. A
// code outside 0 to 16 gives UNKNOWN.
const char* statusName(int code)
{
    static const char* names[] = {"OK", "CANCELLED", "UNKNOWN", "INVALID_ARGUMENT", "DEADLINE_EXCEEDED",
                                  "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED",
                                  "FAILED_PRECONDITION", "ABORTED", "OUT_OF_RANGE", "UNIMPLEMENTED", "INTERNAL",
                                  "UNAVAILABLE", "DATA_LOSS", "UNAUTHENTICATED"};
    return code >= 0 && code < int(std::size(names)) ? names[code] : "UNKNOWN";
}

// Maps a gRPC code to the HTTP status that grpcFailure puts in its answer. Codes without a case of
// their own, such as CANCELLED or INTERNAL, become 500.
int httpStatusOf(int code)
{
    switch (code) {
    case grpc::INVALID_ARGUMENT:
    case grpc::FAILED_PRECONDITION:
    case grpc::OUT_OF_RANGE: return 400;
    case grpc::UNAUTHENTICATED: return 401;
    case grpc::PERMISSION_DENIED: return 403;
    case grpc::NOT_FOUND: return 404;
    case grpc::ALREADY_EXISTS:
    case grpc::ABORTED: return 409;
    case grpc::RESOURCE_EXHAUSTED: return 429;
    case grpc::UNIMPLEMENTED: return 501;
    case grpc::UNAVAILABLE: return 503;
    case grpc::DEADLINE_EXCEEDED: return 504;
    default: return 500;
    }
}

// Runs on the reader thread. An Error thrown here passes through toEvent to the read loop, which
// cancels the stream and reports INTERNAL as its end.
RestDocument toRest(const v1::Document& d)
{
    // Through the service's JSON form: the same decoding as REST answers.
    std::string text;
    if (!google::protobuf::util::MessageToJsonString(d, &text).ok())
        throw storeError(QStringLiteral("internal"), QStringLiteral("The service sent a malformed document."));
    try {
        return decodeDocument(json::parse(QByteArray::fromStdString(text)));
    } catch (const json::Error&) {
        throw storeError(QStringLiteral("internal"), QStringLiteral("The service sent a malformed document."));
    }
}

// Flattens one answer into an Event without touching any target, which is what allows it to run
// off the owner's thread.
GrpcListenStream::Event toEvent(const v1::ListenResponse& r)
{
    using Event = GrpcListenStream::Event;
    Event e;
    switch (r.response_type_case()) {
    case v1::ListenResponse::kTargetChange: {
        const v1::TargetChange& c = r.target_change();
        e.kind = Event::Kind::Change;
        e.changeType = int(c.target_change_type());
        e.targetIds.assign(c.target_ids().begin(), c.target_ids().end());
        e.resumeToken = QByteArray::fromStdString(c.resume_token());
        e.readTime = c.has_read_time();
        // A cause is set when the service refuses a target. Without one the code stays 0, which
        // handle() reads as OK.
        if (c.has_cause()) {
            e.code = c.cause().code();
            e.message = QString::fromStdString(c.cause().message());
        }
        break;
    }
    case v1::ListenResponse::kDocumentChange: {
        const v1::DocumentChange& c = r.document_change();
        e.kind = Event::Kind::Document;
        e.doc = toRest(c.document());
        e.targetIds.assign(c.target_ids().begin(), c.target_ids().end());
        e.removedTargetIds.assign(c.removed_target_ids().begin(), c.removed_target_ids().end());
        break;
    }
    // A deleted document and one that merely left the target's results both become Gone, as either
    // way the path leaves the target's docs.
    case v1::ListenResponse::kDocumentDelete:
        e.kind = Event::Kind::Gone;
        e.path = DocumentNames::pathOf(QString::fromStdString(r.document_delete().document()));
        e.removedTargetIds.assign(r.document_delete().removed_target_ids().begin(),
                                  r.document_delete().removed_target_ids().end());
        break;
    case v1::ListenResponse::kDocumentRemove:
        e.kind = Event::Kind::Gone;
        e.path = DocumentNames::pathOf(QString::fromStdString(r.document_remove().document()));
        e.removedTargetIds.assign(r.document_remove().removed_target_ids().begin(),
                                  r.document_remove().removed_target_ids().end());
        break;
    case v1::ListenResponse::kFilter:
        e.kind = Event::Kind::Filter;
        e.targetIds = {r.filter().target_id()};
        e.count = r.filter().count();
        break;
    // No case in handle() matches a change type of -1, so the event is dropped there.
    default: e.kind = Event::Kind::Change; e.changeType = -1; break; // nothing this client uses
    }
    return e;
}

} // namespace

// Rebuilds the error as a REST answer so that storeFailure can treat both transports alike. Code
// 7, for example, gives status 403 and a body with "code":403 and "status":"PERMISSION_DENIED".
Error grpcFailure(int code, const QString& message)
{
    velnor::http::Response answer;
    answer.status = httpStatusOf(code);
    QByteArray body = "{\"error\":{\"code\":" + QByteArray::number(answer.status) + ",\"status\":\"" + statusName(code)
                    + "\",\"message\":";
    // The message is free text and may hold quotes or backslashes, so it is written as a JSON
    // string instead of being pasted in.
    json::writeString(message, body);
    body += "}}";
    answer.body = body;
    return storeFailure(answer, QString());
}

std::shared_ptr<GrpcListenStream> GrpcListenStream::create(ListenStreamOptions options, GiveUp onGiveUp)
{
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr, because the coroutines and posted events rely on weak_from_this().
    return std::shared_ptr<GrpcListenStream>(new GrpcListenStream(std::move(options), std::move(onGiveUp)));
}

// m_receiver belongs to the thread that runs this constructor. Events are queued to it, so that
// thread needs a running event loop for any of them to be handled.
GrpcListenStream::GrpcListenStream(ListenStreamOptions options, GiveUp onGiveUp)
    : m_options(std::move(options)), m_onGiveUp(std::move(onGiveUp)), m_receiver(std::make_unique<QObject>())
{
}

GrpcListenStream::~GrpcListenStream()
{
    // The threads hold a raw pointer to m_receiver, so they must be joined before it is deleted.
    closeConnection();
    m_receiver.reset(); // drops what the threads posted and was not handled yet
}

void GrpcListenStream::closeConnection()
{
    // The member is emptied before the join, so m_connection is already null while close() waits.
    // Calling this without a connection does nothing.
    if (auto c = std::exchange(m_connection, nullptr))
        c->close();
}

int GrpcListenStream::addDocument(const QString& path, DocumentState onState, TargetFailure onFailure)
{
    Target t;
    t.handle = m_nextHandle++;
    t.path = path;
    t.onDocument = std::move(onState);
    t.onFailure = std::move(onFailure);
    // Read before t is moved into the map.
    const int handle = t.handle;
    m_targets.emplace(handle, std::move(t));
    // An open stream may carry an older token than the account has now, so the target is not sent
    // straight away but goes through confirmAndAdd.
    if (m_connection)
        velnor::spawn(confirmAndAdd(handle), QStringLiteral("Listen stream"));
    else
        ensureRunning(); // the next connection adds every target
    return handle;
}

int GrpcListenStream::addQuery(const NormalizedQuery& query, const QString& parent, const QByteArray& structuredQuery,
                           QueryState onState, TargetFailure onFailure)
{
    Target t;
    t.handle = m_nextHandle++;
    t.isQuery = true;
    t.query = query;
    t.parent = parent;
    t.structuredQuery = structuredQuery;
    t.onQuery = std::move(onState);
    t.onFailure = std::move(onFailure);
    const int handle = t.handle;
    m_targets.emplace(handle, std::move(t));
    if (m_connection)
        velnor::spawn(confirmAndAdd(handle), QStringLiteral("Listen stream"));
    else
        ensureRunning(); // the next connection adds every target
    return handle;
}

void GrpcListenStream::remove(int handle)
{
    auto it = m_targets.find(handle);
    if (it == m_targets.end())
        return;
    const int wire = it->second.wireId;
    // A target that was never sent has wire id 0. Ids start at 1, so this erase finds nothing and
    // sendRemove ignores the id.
    m_byWire.erase(wire);
    m_targets.erase(it);
    sendRemove(wire);
}

// Gives the target a new wire id (answers about an old one are ignored) and
// adds it to the open stream, resuming from its token when it has one.
void GrpcListenStream::send(const Target& constTarget)
{
    // The documents and the resume token survive a resend, so after a reconnect the service need
    // only report what changed since the token.
    Target& t = m_targets.at(constTarget.handle);
    if (t.wireId)
        m_byWire.erase(t.wireId);
    t.wireId = m_nextWireId++;
    m_byWire[t.wireId] = t.handle;
    t.current = false;
    if (!m_connection)
        return;
    // Tells confirmAndAdd that this connection already has the target, so it is not added twice.
    t.sentOn = m_generation;
    v1::ListenRequest r;
    r.set_database(m_options.database.toStdString());
    v1::Target* target = r.mutable_add_target();
    target->set_target_id(t.wireId);
    if (!t.resumeToken.isEmpty())
        target->set_resume_token(t.resumeToken.toStdString());
    if (t.isQuery) {
        v1::Target::QueryTarget* q = target->mutable_query();
        q->set_parent(t.parent.toStdString());
        if (!google::protobuf::util::JsonStringToMessage(t.structuredQuery.toStdString(), q->mutable_structured_query())
                 .ok()) {
            // Our own encoding always parses; a failure here is a fault of ours.
            velnor::logLine(QStringLiteral("Listen: a query could not be encoded"));
            return;
        }
    } else {
        target->mutable_documents()->add_documents(QString(m_options.root + QLatin1Char('/') + t.path).toStdString());
    }
    m_connection->push(std::move(r));
}

QCoro::Task<> GrpcListenStream::confirmAndAdd(int handle)
{
    // Only a weak pointer is held across the await, so waiting for a token does not keep a dropped
    // stream alive. No member may be touched until lock() succeeds.
    const std::weak_ptr<GrpcListenStream> weak = weak_from_this();
    QByteArray authorization;
    bool failed = false;
    if (auto authorizer = m_options.authorizer) {
        try {
            authorization = co_await authorizer->authorization(false);
        } catch (const Error&) {
            failed = true;
        }
    }
    const auto self = weak.lock();
    if (!self)
        co_return;
    auto it = m_targets.find(handle);
    // The map is searched again after the await. sentOn starts at 0 and generations at 1, so a
    // target that was never sent cannot match an open connection.
    if (it == m_targets.end() || (m_connection && it->second.sentOn == m_generation))
        co_return; // removed meanwhile, or added by a new connection
    if (!m_connection) {
        ensureRunning();
        co_return;
    }
    // A failed token request also leads to reconnect(): run() asks again and passes a repeated
    // failure to ended(), which handles the retry.
    if (failed || authorization != m_authorization) {
        // Another account (or a renewed token): what is listened from now on
        // is the new account's, on a stream opened with its token.
        reconnect();
        co_return;
    }
    send(it->second);
}

// Starts run() directly, since m_running is normally still true here and ensureRunning would
// return at once.
void GrpcListenStream::reconnect()
{
    closeConnection();
    for (auto& [h, t] : m_targets)
        t.current = false;
    m_running = true;
    velnor::spawn(run(), QStringLiteral("Listen stream"));
}

void GrpcListenStream::sendRemove(int wireId)
{
    if (!m_connection || !wireId)
        return;
    v1::ListenRequest r;
    r.set_database(m_options.database.toStdString());
    r.set_remove_target(wireId);
    m_connection->push(std::move(r));
}

void GrpcListenStream::ensureRunning()
{
    if (m_running || m_gaveUp || m_targets.empty())
        return;
    // Set before the coroutine starts, so a second target added while the token is awaited does
    // not open a second connection. That target is still sent, as run() walks m_targets after the
    // await.
    m_running = true;
    velnor::spawn(run(), QStringLiteral("Listen stream"));
}

// Takes a token (fresh after a refusal), opens a connection and adds every target.
QCoro::Task<> GrpcListenStream::run()
{
    const std::weak_ptr<GrpcListenStream> weak = weak_from_this();
    QByteArray authorization;
    std::optional<Error> failure;
    if (m_options.authorizer) {
        auto authorizer = m_options.authorizer;
        // The request for a fresh token is used up by this one try; ended() sets it again after
        // another refusal.
        const bool refresh = std::exchange(m_refreshToken, false);
        try {
            authorization = co_await authorizer->authorization(refresh);
        } catch (const Error& e) {
            failure = e;
        }
    }
    const auto self = weak.lock();
    if (!self)
        co_return;
    if (failure) {
        // Treated like a stream the service refused, so the same counting, pause and forced
        // refresh apply although no connection was opened.
        ended(grpc::UNAUTHENTICATED, failure->text());
        co_return;
    }
    if (m_targets.empty()) {
        m_running = false;
        co_return;
    }

    auto c = std::make_shared<Connection>();
    const QUrl base(m_options.baseUrl);
    const bool tls = base.scheme() == QLatin1String("https");
    const QString host = base.host() + QLatin1Char(':') + QString::number(base.port(tls ? 443 : 80));
    grpc::ChannelArguments args;
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 30000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    if (!tls)
        args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0); // the loopback emulator
    // A channel per try: a fresh connection, and no reconnect pacing but ours.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    c->channel = grpc::CreateCustomChannel(host.toStdString(),
                                           tls ? grpc::SslCredentials({}) : grpc::InsecureChannelCredentials(), args);
    c->stub = v1::Firestore::NewStub(c->channel);
    if (!authorization.isEmpty())
        c->context.AddMetadata("authorization", authorization.toStdString());
    if (!m_options.apiKey.isEmpty())
        c->context.AddMetadata("x-goog-api-key", m_options.apiKey.toStdString());
    c->context.AddMetadata("google-cloud-resource-prefix", m_options.database.toStdString());
    c->context.AddMetadata("x-goog-request-params",
                           "database=" + QUrl::toPercentEncoding(m_options.database).toStdString());
    m_connection = c;
    m_authorization = authorization;
    // Must change before the targets are sent, because send() stamps each with it and posted
    // events are compared against it.
    const int generation = ++m_generation;
    ++m_connections;
    m_sawConsistent = false;
    // Fills the queue before either thread exists; the writer sends these requests as soon as the
    // stream is open.
    for (auto& [handle, t] : m_targets)
        send(t);

    QObject* receiver = m_receiver.get();
    Connection* raw = c.get();
    // Carries an event from the reader to the owner's thread. Both tests are needed: after a close
    // the generation is unchanged until the next connection, so the null m_connection is what
    // drops late events in between.
    auto post = [receiver, weak, generation](std::shared_ptr<Event> e) {
        QMetaObject::invokeMethod(
            receiver,
            [weak, generation, e] {
                const auto self = weak.lock();
                if (!self || !self->m_connection || self->m_generation != generation)
                    return; // from a connection closed since
                self->handle(*e);
            },
            Qt::QueuedConnection);
    };
    c->writer = std::thread([raw] {
        std::unique_lock lock(raw->mutex);
        for (;;) {
            // Closing wins over queued requests. Those left unsent are lost without harm, as the
            // next connection adds every remaining target again.
            raw->wake.wait(lock, [raw] { return raw->closing || (raw->opened && !raw->out.empty()); });
            if (raw->closing)
                break;
            v1::ListenRequest r = std::move(raw->out.front());
            raw->out.pop_front();
            // The mutex is released during the blocking Write, so push() and close() can go on
            // meanwhile.
            lock.unlock();
            const bool ok = raw->stream->Write(r);
            lock.lock();
            if (!ok)
                break; // the reader sees the end
        }
        raw->writerDone = true;
        raw->wake.notify_all();
    });
    // The stream is opened here because the call may block, and the owner's thread must stay free
    // for its event loop.
    c->reader = std::thread([raw, post] {
        raw->stream = raw->stub->Listen(&raw->context);
        {
            std::lock_guard lock(raw->mutex);
            raw->opened = true;
        }
        raw->wake.notify_all();
        v1::ListenResponse r;
        std::optional<Error> bad;
        while (raw->stream->Read(&r)) {
            try {
                post(std::make_shared<Event>(toEvent(r)));
            } catch (const Error& e) {
                bad = e;
                raw->context.TryCancel();
                break;
            }
        }
        {
            std::unique_lock lock(raw->mutex);
            // Read has ended, so the writer is told to stop even if it is idle. When the writer
            // already left after a failed Write, writerDone is set and the wait returns at once.
            raw->closing = true;
            raw->wake.notify_all();
            raw->wake.wait(lock, [raw] { return raw->writerDone; }); // no write once Finish runs
        }
        const grpc::Status status = raw->stream->Finish();
        auto end = std::make_shared<Event>();
        end->kind = Event::Kind::Ended;
        // After a malformed answer the status would only show the reader's own cancellation, so
        // the decoding error is reported in its place.
        end->code = bad ? int(grpc::INTERNAL) : int(status.error_code());
        end->message = bad ? bad->text() : QString::fromStdString(status.error_message());
        post(end);
    });
}

// Starts a target from nothing. The token goes with the documents, since resuming from it would
// bring only later changes to a set that is now empty.
void GrpcListenStream::resetTarget(Target& t)
{
    t.docs.clear();
    t.resumeToken.clear();
    t.changed = true;
    // Must come before send(), which replaces wireId. With wire id 4, say, 4 is removed and a new
    // id is added; late answers about 4 find no target.
    sendRemove(t.wireId);
    send(t);
}

// Document events only edit the stored sets. Callbacks wait for the consistent point, so the
// application does not see a half-applied change.
void GrpcListenStream::handle(Event& e)
{
    auto each = [this](const std::vector<int>& wireIds, auto&& f) {
        for (int w : wireIds) {
            auto h = m_byWire.find(w);
            // Ids of removed or resent targets are no longer in m_byWire, so late answers about
            // them are skipped.
            if (h == m_byWire.end())
                continue;
            auto t = m_targets.find(h->second);
            if (t != m_targets.end())
                f(t->second);
        }
    };
    switch (e.kind) {
    case Event::Kind::Document:
        ++m_documentsReceived;
        each(e.targetIds, [&](Target& t) {
            t.docs[e.doc->path] = *e.doc;
            t.changed = true;
        });
        each(e.removedTargetIds, [&](Target& t) { t.changed |= t.docs.erase(e.doc->path) > 0; });
        return;
    case Event::Kind::Gone:
        each(e.removedTargetIds, [&](Target& t) { t.changed |= t.docs.erase(e.path) > 0; });
        return;
    case Event::Kind::Filter:
        // The service holds another count than this client: start the target afresh.
        each(e.targetIds, [&](Target& t) {
            // If the service counts 3 documents and 2 are held here, the target is reset; equal
            // counts leave it alone.
            if (qsizetype(t.docs.size()) != e.count)
                resetTarget(t);
        });
        return;
    case Event::Kind::Ended:
        ended(e.code, e.message);
        return;
    case Event::Kind::Change: break;
    }
    switch (e.changeType) {
    case v1::TargetChange::NO_CHANGE:
        // A change that names no target and has a read time marks a consistent point for the whole
        // stream. Its token is given only to current targets, as the others have not caught up
        // yet.
        if (e.targetIds.empty() && e.readTime) {
            if (!e.resumeToken.isEmpty())
                for (auto& [h, t] : m_targets)
                    if (t.current)
                        t.resumeToken = e.resumeToken;
            deliverConsistent();
        } else if (!e.resumeToken.isEmpty()) {
            each(e.targetIds, [&](Target& t) { t.resumeToken = e.resumeToken; });
        }
        return;
    case v1::TargetChange::CURRENT:
        each(e.targetIds, [&](Target& t) {
            t.current = true;
            if (!e.resumeToken.isEmpty())
                t.resumeToken = e.resumeToken;
        });
        return;
    case v1::TargetChange::RESET:
        each(e.targetIds, [&](Target& t) {
            t.docs.clear();
            // Keeps the emptied set from being delivered as a real result until the service says
            // CURRENT again.
            t.current = false;
            t.changed = true;
        });
        return;
    case v1::TargetChange::REMOVE: {
        if (e.code == grpc::OK) {
            // Removed by the service without a cause: listen again from scratch.
            each(e.targetIds, [&](Target& t) { resetTarget(t); });
            return;
        }
        // The callbacks are copied out first, because running one may add or remove targets while
        // the list is being walked.
        std::vector<std::pair<TargetFailure, int>> refused;
        each(e.targetIds, [&](Target& t) { refused.emplace_back(t.onFailure, t.handle); });
        const Error failure = grpcFailure(e.code, e.message);
        const std::weak_ptr<GrpcListenStream> weak = weak_from_this();
        for (auto& [onFailure, handle] : refused) {
            if (weak.expired())
                return;
            // An earlier callback may have removed this target; it then gets no failure call.
            if (!m_targets.count(handle))
                continue;
            auto t = m_targets.find(handle);
            // The target is forgotten before its callback runs, so the callback finds its handle
            // already gone and may add a new listen.
            m_byWire.erase(t->second.wireId);
            m_targets.erase(t);
            if (onFailure)
                onFailure(failure);
        }
        return;
    }
    default: return;
    }
}

// Every current target is consistent: those that changed (or have not
// spoken yet) hand on their state.
void GrpcListenStream::deliverConsistent()
{
    m_sawConsistent = true;
    // Reaching a consistent point proves the stream works, so the count towards giving up starts
    // over.
    m_failures = 0;
    // Handles are collected instead of pointers, since a callback may remove targets that are
    // still to come.
    std::vector<int> due;
    for (auto& [h, t] : m_targets)
        if (t.current && t.changed)
            due.push_back(h);
    const std::weak_ptr<GrpcListenStream> weak = weak_from_this();
    for (int h : due) {
        if (weak.expired())
            return; // a callback dropped the stream
        auto it = m_targets.find(h);
        if (it == m_targets.end())
            continue;
        Target& t = it->second;
        // Cleared before the callback. It starts as true, so an empty query or an absent document
        // is still reported once.
        t.changed = false;
        if (t.isQuery) {
            QList<RestDocument> docs;
            for (const auto& [path, d] : t.docs)
                docs.append(d);
            const NormalizedQuery& q = t.query;
            // compareDocuments takes the document id apart from the data; the id is the last path
            // segment, so posts/abc gives abc.
            std::stable_sort(docs.begin(), docs.end(), [&q](const RestDocument& a, const RestDocument& b) {
                return compareDocuments(q, a.path.section(QLatin1Char('/'), -1), a.data,
                                        b.path.section(QLatin1Char('/'), -1), b.data) < 0;
            });
            // Copied, because the callback may remove its own target and would otherwise destroy
            // the function while it runs.
            const QueryState onState = t.onQuery;
            if (onState)
                onState(docs);
        } else {
            // Stays empty when the service sent no such document, which is how the callback learns
            // that it does not exist.
            std::optional<RestDocument> found;
            if (auto d = t.docs.find(t.path); d != t.docs.end())
                found = d->second;
            const DocumentState onState = t.onDocument;
            if (onState)
                onState(found);
        }
    }
}

void GrpcListenStream::ended(int code, const QString& message)
{
    const std::weak_ptr<GrpcListenStream> weak = weak_from_this();
    closeConnection();
    // Only tries that never reached a consistent point count. With giveUpAfter at 3, three such
    // tries in a row give up, while a stream that worked and then broke adds nothing.
    if (!m_sawConsistent)
        ++m_failures;
    if (code == grpc::UNAUTHENTICATED)
        m_refreshToken = true;
    // A service without this method will not gain it by retrying, so the first such answer gives
    // up. A giveUpAfter of 0 turns giving up off altogether.
    const bool unusable = code == grpc::UNIMPLEMENTED && m_options.giveUpAfter > 0;
    if (unusable || (m_options.giveUpAfter > 0 && m_failures >= m_options.giveUpAfter)) {
        // Final for this object: ensureRunning refuses to start again, so targets added later stay
        // silent.
        m_gaveUp = true;
        m_running = false;
        const QString why = QStringLiteral("%1 %2").arg(QLatin1String(statusName(code)), message);
        if (m_onGiveUp)
            m_onGiveUp(why.trimmed());
        return;
    }
    // Targets wait for the service to say they are current again.
    for (auto& [h, t] : m_targets)
        t.current = false;
    if (m_targets.empty()) {
        m_running = false;
        return;
    }
    // A stream that had worked ends with m_failures at 0 and is retried with the pause of attempt
    // 1.
    const int attempt = std::max(1, m_failures);
    const milliseconds cap = m_options.backoff ? m_options.backoff(attempt) : milliseconds(1000);
    // The backoff is an upper bound scaled by random(), which spreads out clients that lost the
    // service together: a cap of 1000 ms and a draw of 0.25 wait 250 ms.
    const milliseconds pause(qint64(double(cap.count()) * m_options.timing.random()));
    QPointer<QObject> owner = m_receiver.get();
    auto sleep = m_options.timing.sleep;
    // The values are passed as parameters because a coroutine keeps copies of those, while
    // captures would vanish with the temporary lambda at its first suspension.
    velnor::spawn(
        [](std::weak_ptr<GrpcListenStream> weak, decltype(sleep) sleep, milliseconds pause,
           QPointer<QObject> owner) -> QCoro::Task<> {
            co_await sleep(pause, owner);
            QCoro::Task<> next;
            {
                const auto self = weak.lock(); // not held across the try itself
                if (!self)
                    co_return;
                // A QCoro task starts running when called, so the stream must be held for this
                // call. It is released before the await so that a pending try does not keep it
                // alive.
                next = self->run();
            }
            co_await std::move(next);
        }(weak, sleep, pause, owner),
        QStringLiteral("Listen stream"));
}

} // namespace cloud::rest

// The entry point the store resolves when it loads this module.
extern "C" Q_DECL_EXPORT void velnorOpenListenStream(std::shared_ptr<cloud::rest::ListenStream>* out,
                                                     cloud::rest::ListenStreamOptions* options,
                                                     cloud::rest::ListenStream::GiveUp* onGiveUp)
{
    // The store finds this function by its plain C name, which carries no type information. The
    // check makes a signature that differs from OpenListenStream fail to compile instead of
    // misbehaving when called.
    static_assert(std::is_same_v<decltype(&velnorOpenListenStream), cloud::rest::OpenListenStream>);
    *out = cloud::rest::GrpcListenStream::create(std::move(*options), std::move(*onGiveUp));
}
