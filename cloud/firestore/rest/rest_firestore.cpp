/*
 * Serves the store's reads, writes, transactions and listeners over Firestore's REST API, turning
 * answers into snapshots and failures into an Error. Transactions live only on this side: reads
 * note update times, and commit sends them as preconditions. Listeners are grouped by document
 * path or encoded query and fed by the Listen stream or by two timed polls, with a signature per
 * listener to suppress repeats. A callback may drop the store and a suspended poll may outlast it,
 * so the code relies on weak pointers, briefly held shared ones and m_context, whose destruction
 * cancels pending work.
 */
#include "cloud/firestore/rest/rest_firestore.h"
#include "cloud/core/write_outcome.h"

#include "common/log.h"
#include "common/spawn.h"

#include <QRandomGenerator>
#include <QSet>

namespace cloud::rest {
namespace {

QString encodedPath(const QString& path)
{
    // The slashes must stay separators while the segments are escaped, so "users/a b" becomes
    // "users/a%20b". Encoding the path as a whole would turn the slashes into %2F as well.
    QStringList parts;
    for (const QString& s : path.split(QLatin1Char('/')))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(s));
    return parts.join(QLatin1Char('/'));
}

json::Node parseAnswer(const QByteArray& body)
{
    // A parser error becomes the store's own Error, which the polls catch. Its code "internal" is
    // not among the refusals in stopsListener, so an unreadable answer makes a listener back off
    // instead of ending it.
    try {
        return json::parse(body);
    } catch (const json::Error&) {
        throw storeError(QStringLiteral("internal"), QStringLiteral("The service sent an answer that is not JSON."));
    }
}

// Refusals of the request itself end a listener; a busy or unreachable
// service does not (the listener backs off and tries again).
bool stopsListener(const Error& e)
{
    // Codes not listed, for example "unavailable", "aborted" or "unknown", count as temporary. The
    // polls use the result to choose between ending listeners through deliverError and slowing
    // down through pollFailed.
    static const QStringList refusals{QStringLiteral("permission-denied"), QStringLiteral("invalid-argument"),
                                      QStringLiteral("failed-precondition"), QStringLiteral("not-found"),
                                      QStringLiteral("unauthenticated")};
    return refusals.contains(e.code());
}

} // namespace

Error storeFailure(const velnor::http::Response& answer, const QString& documentPath)
{
    // The status named in the body wins; the HTTP code is only a fallback for a body without one.
    // A bare 500 thus ends as "unknown", while a 500 with INTERNAL in the body gives "internal".
    const ApiError e = parseApiError(answer.body);
    QString status = e.status;
    if (status.isEmpty()) {
        switch (answer.status) {
        case 400: status = QStringLiteral("INVALID_ARGUMENT"); break;
        case 401: status = QStringLiteral("UNAUTHENTICATED"); break;
        case 403: status = QStringLiteral("PERMISSION_DENIED"); break;
        case 404: status = QStringLiteral("NOT_FOUND"); break;
        case 409: status = QStringLiteral("ABORTED"); break;
        case 429: status = QStringLiteral("RESOURCE_EXHAUSTED"); break;
        case 503:
        case 504: status = QStringLiteral("UNAVAILABLE"); break;
        default: status = QStringLiteral("UNKNOWN"); break;
        }
    }
    // The service's own text is kept only where it explains the request itself
    // (a bad argument, a missing index); the others get this store's texts.
    const QString own = e.message.isEmpty() ? QStringLiteral("The request was refused (%1).").arg(answer.status)
                                            : e.message;
    // commit passes a path for a lone update, where the missing document can be named; the other
    // callers leave it empty.
    if (status == QLatin1String("NOT_FOUND"))
        return storeError(QStringLiteral("not-found"), documentPath.isEmpty()
                                                           ? QStringLiteral("Some requested document was not found.")
                                                           : QStringLiteral("No document to update: %1").arg(documentPath));
    if (status == QLatin1String("PERMISSION_DENIED"))
        return storeError(QStringLiteral("permission-denied"), QStringLiteral("Missing or insufficient permissions."));
    if (status == QLatin1String("UNAUTHENTICATED"))
        return storeError(QStringLiteral("unauthenticated"),
                          QStringLiteral("The request does not have valid authentication credentials for the "
                                         "operation."));
    if (status == QLatin1String("INVALID_ARGUMENT"))
        return storeError(QStringLiteral("invalid-argument"), own);
    if (status == QLatin1String("FAILED_PRECONDITION"))
        return storeError(QStringLiteral("failed-precondition"), own);
    if (status == QLatin1String("ALREADY_EXISTS"))
        return storeError(QStringLiteral("already-exists"), QStringLiteral("Document already exists."));
    if (status == QLatin1String("ABORTED"))
        return storeError(QStringLiteral("aborted"),
                          QStringLiteral("Too much contention on these documents. Please try again."));
    if (status == QLatin1String("RESOURCE_EXHAUSTED"))
        return storeError(QStringLiteral("resource-exhausted"),
                          QStringLiteral("The cloud project is busy; try again in a moment."));
    // Worded as for a read, since this function is not told what was sent; commit replaces the
    // error for its writes.
    if (status == QLatin1String("UNAVAILABLE") || status == QLatin1String("DEADLINE_EXCEEDED"))
        return unavailableFailure(false, false);
    if (status == QLatin1String("INTERNAL"))
        return storeError(QStringLiteral("internal"), QStringLiteral("The cloud project failed to handle the request."));
    return storeError(QStringLiteral("unknown"), QStringLiteral("The request failed (%1).").arg(answer.status));
}

Error unavailableFailure(bool write, bool mayHaveArrived)
{
    // mayHaveArrived counts only for a write, because a lost read changes nothing. The two write
    // texts differ since only a request that did not arrive can be repeated without checking
    // first.
    if (write && mayHaveArrived)
        return storeError(QStringLiteral("unavailable"),
                          QStringLiteral("The cloud project did not answer; the change may have been saved. Check "
                                         "before trying again."));
    if (write)
        return storeError(QStringLiteral("unavailable"),
                          QStringLiteral("The cloud project cannot be reached. Nothing was saved; check the "
                                         "connection and try again."));
    return storeError(QStringLiteral("unavailable"),
                      QStringLiteral("The cloud project cannot be reached; check the connection and try again."));
}

std::shared_ptr<RestFirestore> RestFirestore::create(std::shared_ptr<RestClient> client,
                                                     std::shared_ptr<Authorizer> authorizer, FirestoreOptions options)
{
    // The store has to be owned by a shared_ptr, because its methods call shared_from_this and
    // weak_from_this.
    return std::shared_ptr<RestFirestore>(new RestFirestore(std::move(client), std::move(authorizer), std::move(options)));
}

RestFirestore::RestFirestore(std::shared_ptr<RestClient> client, std::shared_ptr<Authorizer> authorizer,
                             FirestoreOptions options)
    : m_client(std::move(client)), m_authorizer(std::move(authorizer)), m_options(std::move(options)),
      m_context(std::make_unique<QObject>())
{
    // The REST API's name for a project's default database includes the parentheses.
    if (m_options.databaseId.isEmpty())
        m_options.databaseId = QStringLiteral("(default)");
    m_names.root = QStringLiteral("projects/%1/databases/%2/documents").arg(m_options.projectId, m_options.databaseId);
    // Auto and Stream both begin with the stream. In Auto mode the flag is cleared if the stream
    // cannot be loaded, and streamGaveUp clears it later on.
    m_useStream = m_options.listen != ListenTransport::Poll;
    m_documentTimer.setInterval(m_options.documentPoll);
    m_queryTimer.setInterval(m_options.queryPoll);
    // With m_context as the receiver, destroying it cuts these connections, so the lambdas holding
    // this are not called afterwards. The timers are not started here but once there are listeners
    // to poll for.
    QObject::connect(&m_documentTimer, &QTimer::timeout, m_context.get(), [this] { schedulePoll(true, false); });
    QObject::connect(&m_queryTimer, &QTimer::timeout, m_context.get(), [this] { schedulePoll(false, true); });
}

RestFirestore::~RestFirestore()
{
    // Destroying m_context drops the pending single shots that hold this and ends the poll
    // requests, which name it as their owner. A suspended poll then finds its weak pointer expired
    // and returns without touching members.
    m_stream.reset();
    m_documentTimer.stop();
    m_queryTimer.stop();
    m_context.reset();
    for (auto& [id, l] : m_listeners)
        QObject::disconnect(l->contextConnection);
}

QUrl RestFirestore::url(const QString& resource, const char* verb) const
{
    // The verb follows a colon, so the root with "commit" gives
    // ".../v1/projects/p/databases/d/documents:commit". Without a verb the address is the resource
    // itself.
    QString address = m_options.baseUrl + QStringLiteral("/v1/") + resource;
    if (verb)
        address += QLatin1Char(':') + QLatin1String(verb);
    return QUrl(address, QUrl::StrictMode);
}

QCoro::Task<velnor::http::Response> RestFirestore::post(QUrl url, QByteArray body, bool resendable, bool write,
                                                        bool poll)
{
    // Members are read only before the co_await: a poll does not keep the store alive, so nothing
    // after it may use this. The local copy of the client keeps the client in existence for the
    // length of the request.
    Call call;
    call.request.method = "POST";
    call.request.url = url;
    call.request.headers = {{"Content-Type", "application/json"}};
    call.request.body = body;
    // Only polls are tied to m_context and cancelled along with the store; commits and reads asked
    // for by a caller are not.
    if (poll) {
        call.request.owner = m_context.get();
        call.request.cancelAtOnce = true;
    }
    call.resendable = resendable;
    call.authorizer = m_authorizer;
    auto client = m_client;
    try {
        co_return co_await client->send(call);
    } catch (const NoAnswer& e) {
        // A write that may have reached the service gets an exception of its own, because
        // repeating it could apply it twice. A write that did not arrive is reported as not saved,
        // and a lost read as unreachable.
        if (write && e.mayHaveArrived())
            throw WriteOutcomeUnknown();
        throw unavailableFailure(write, false);
    }
}

// ---- reads -----------------------------------------------------------------

QCoro::Task<QList<std::pair<QString, std::optional<RestDocument>>>> RestFirestore::batchGet(QStringList paths, bool poll)
{
    // Weak, so that a poll does not extend the store's life while it waits. It is locked again
    // before the counter is touched.
    const std::weak_ptr<Firestore> weak = weak_from_this();
    QByteArray body = "{\"documents\":[";
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i)
            body += ',';
        json::writeString(m_names.name(paths[i]), body);
    }
    body += "]}";
    const velnor::http::Response answer = co_await post(url(m_names.root, "batchGet"), body, true, false, poll);
    if (answer.status != 200)
        throw storeFailure(answer);
    // Answers are matched by path and not by position. Items without "found" add nothing, so a
    // missing document comes out below as nullopt.
    QHash<QString, std::optional<RestDocument>> found;
    const json::Node root = parseAnswer(answer.body);
    for (const json::Node& item : root.items) {
        if (const json::Node* doc = item.member(QStringLiteral("found"))) {
            RestDocument d = decodeDocument(*doc);
            const QString path = d.path;
            found.insert(path, std::move(d));
        }
    }
    if (poll)
        if (auto self = weak.lock())
            static_cast<RestFirestore*>(self.get())->m_polledDocuments += found.size();
    // One entry per requested path, in the requested order. getDocument takes the front one, and
    // pollDocuments takes an empty result for a refused batch, so no path may be left out.
    QList<std::pair<QString, std::optional<RestDocument>>> out;
    for (const QString& p : paths)
        out.append({p, found.value(p)});
    co_return out;
}

QCoro::Task<DocumentSnapshot> RestFirestore::getDocument(QString path, QString transactionId)
{
    auto self = std::static_pointer_cast<RestFirestore>(shared_from_this());
    const DocumentReference ref = doc(path); // checks the path
    if (!transactionId.isEmpty()) {
        // An id that was committed, rolled back or not issued here fails before a request is sent.
        if (!m_transactions.contains(transactionId))
            throw storeError(QStringLiteral("failed-precondition"), QStringLiteral("The transaction is no longer valid."));
        const QStringList one{path};
        const auto result = co_await batchGet(one);
        const std::optional<RestDocument>& d = result.front().second;
        // Looked up again after the wait, since a commit or rollback may have removed the
        // transaction meanwhile. Only the first read of a path is recorded: if a later read sees a
        // newer version, commit still demands the older update time and is refused. An empty text
        // records that the document was missing.
        auto txn = self->m_transactions.find(transactionId);
        if (txn != self->m_transactions.end() && !txn->contains(path))
            txn->insert(path, d ? d->updateTime : QString());
        co_return DocumentSnapshot(ref, d.has_value(), d ? d->data : ValueMap());
    }
    Call call;
    // Here the path is part of the URL and must be escaped; in batchGet it travels inside the JSON
    // body.
    call.request.url = url(m_names.root + QLatin1Char('/') + encodedPath(path));
    call.authorizer = m_authorizer;
    auto client = m_client;
    velnor::http::Response answer;
    try {
        answer = co_await client->send(call);
    } catch (const NoAnswer&) {
        throw unavailableFailure(false, false);
    }
    // A 404 normally means that the document does not exist, which is a valid result and not an
    // error. One whose body says PERMISSION_DENIED goes on to storeFailure.
    if (answer.status == 404 && parseApiError(answer.body).status != QLatin1String("PERMISSION_DENIED"))
        co_return DocumentSnapshot(ref, false, {});
    if (answer.status != 200)
        throw storeFailure(answer);
    RestDocument d = decodeDocument(parseAnswer(answer.body));
    co_return DocumentSnapshot(ref, true, std::move(d.data));
}

QCoro::Task<QList<RestDocument>> RestFirestore::queryDocuments(NormalizedQuery q, bool poll)
{
    const std::weak_ptr<Firestore> weak = weak_from_this();
    // The query names only the last segment of the collection path; the parent goes into the URL,
    // so both must come from the same q.
    const QByteArray body = "{\"structuredQuery\":" + encodeStructuredQuery(q, m_names) + '}';
    const velnor::http::Response answer =
        co_await post(url(queryParent(q.collectionPath, m_names), "runQuery"), body, true, false, poll);
    if (answer.status != 200)
        throw storeFailure(answer);
    QList<RestDocument> out;
    const json::Node root = parseAnswer(answer.body);
    // Items without a "document" are skipped, so a query that matches nothing gives an empty list.
    for (const json::Node& item : root.items)
        if (const json::Node* doc = item.member(QStringLiteral("document")))
            out.append(decodeDocument(*doc));
    if (poll)
        if (auto self = weak.lock())
            static_cast<RestFirestore*>(self.get())->m_polledDocuments += out.size();
    co_return out;
}

QCoro::Task<QuerySnapshot> RestFirestore::runQuery(QuerySpec querySpec)
{
    // Keeps the store alive across the wait; the references in the snapshots are built from it
    // afterwards.
    auto self = shared_from_this();
    const NormalizedQuery q = normalize(querySpec); // a bad query fails unsent
    const QList<RestDocument> docs = co_await queryDocuments(q);
    QList<DocumentSnapshot> snaps;
    for (const RestDocument& d : docs)
        snaps.append(DocumentSnapshot(DocumentReference(self, d.path), true, d.data));
    co_return QuerySnapshot(std::move(snaps));
}

QCoro::Task<qint64> RestFirestore::runCount(QuerySpec querySpec)
{
    auto self = shared_from_this();
    const NormalizedQuery q = normalize(querySpec);
    // The alias "count" is the member looked up under "aggregateFields" below, so the two must
    // change together. An item such as
    // {"result":{"aggregateFields":{"count":{"integerValue":"12"}}}} yields 12.
    const QByteArray body = "{\"structuredAggregationQuery\":{\"structuredQuery\":" + encodeStructuredQuery(q, m_names)
                          + ",\"aggregations\":[{\"alias\":\"count\",\"count\":{}}]}}";
    const velnor::http::Response answer =
        co_await post(url(queryParent(q.collectionPath, m_names), "runAggregationQuery"), body, true, false);
    if (answer.status != 200)
        throw storeFailure(answer);
    const json::Node root = parseAnswer(answer.body);
    for (const json::Node& item : root.items) {
        const json::Node* result = item.member(QStringLiteral("result"));
        const json::Node* fields = result ? result->member(QStringLiteral("aggregateFields")) : nullptr;
        const json::Node* count = fields ? fields->member(QStringLiteral("count")) : nullptr;
        if (count) {
            const Value v = decodeValue(*count);
            if (v.isInteger())
                co_return v.asInt();
        }
    }
    // Zero is a valid count, so an answer without one has to be an error and not 0.
    throw storeError(QStringLiteral("internal"), QStringLiteral("The service sent no count."));
}

// ---- writes ----------------------------------------------------------------

QCoro::Task<QString> RestFirestore::beginTransaction()
{
    // No request is sent: a transaction is an entry that maps the paths read so far to their
    // update times. The id is a random 64-bit number in base 36, drawn again while it is already
    // in use.
    QString id;
    do {
        id = QString::number(QRandomGenerator::system()->generate64(), 36);
    } while (m_transactions.contains(id));
    m_transactions.insert(id, {});
    co_return id;
}

// Dropping the entry is the whole rollback, as the service was told of no transaction. An unknown
// id is ignored.
void RestFirestore::rollback(const QString& transactionId) { m_transactions.remove(transactionId); }

QCoro::Task<> RestFirestore::retryPause(int attempt)
{
    // The pause is a random part of the back-off for this attempt, which keeps clients that failed
    // together from retrying together: a cap of 2000 ms and a random value of 0.25 give 500 ms.
    // The member is read before the wait, and timing is a local copy that lasts through it.
    const Timing timing = m_client->timing();
    const milliseconds cap = m_client->backoff(attempt);
    co_await timing.sleep(milliseconds(qint64(double(cap.count()) * timing.random())), nullptr);
}

QCoro::Task<> RestFirestore::commit(QList<Write> writes, QString transactionId)
{
    auto self = std::static_pointer_cast<RestFirestore>(shared_from_this());
    QHash<QString, QString> reads;
    const bool inTransaction = !transactionId.isEmpty();
    if (inTransaction) {
        auto it = m_transactions.find(transactionId);
        if (it == m_transactions.end())
            throw storeError(QStringLiteral("failed-precondition"), QStringLiteral("The transaction is no longer valid."));
        reads = *it;
        // The entry goes before the writes are checked or sent, so a commit uses up its
        // transaction whether it succeeds or not. Another attempt has to begin a new one and read
        // again.
        m_transactions.erase(it);
    }

    QByteArray body = "{\"writes\":[";
    bool resendable = true;
    bool first = true;
    QSet<QString> written;
    QString updatedPath;
    for (const Write& w : writes) {
        doc(w.path); // checks the path
        // Sending an increment of 1 twice would add 2. The batch is sent as a whole, so one
        // increment in it forbids resending the others too.
        if (hasIncrement(w))
            resendable = false;
        WritePrecondition pre; // an update's own "exists" is added by encodeWrite
        if (w.kind == Write::Kind::Update)
            updatedPath = w.path;
        auto read = reads.constFind(w.path);
        // Only the first write to a path carries the condition from the read. That write changes
        // the document, so a second one asking for the old update time would no longer match.
        if (read != reads.constEnd() && !written.contains(w.path)) {
            if (read->isEmpty()) {
                // An update of a document that was read as missing cannot succeed, so it fails
                // here without a request. Other writes get the Missing condition and are refused
                // if the document has been created since.
                if (w.kind == Write::Kind::Update)
                    throw storeError(QStringLiteral("not-found"), QStringLiteral("No document to update: %1").arg(w.path));
                pre.kind = WritePrecondition::Kind::Missing;
            } else {
                pre.kind = WritePrecondition::Kind::UpdateTime;
                pre.updateTime = *read;
            }
        }
        written.insert(w.path);
        if (!first)
            body += ',';
        first = false;
        encodeWrite(w, pre, m_names, body);
    }
    // Documents only read must still be as they were.
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
        if (written.contains(it.key()))
            continue;
        // A written path already carries its check; the remaining reads are sent as verify
        // entries, so a decision based on a document fails if that document has changed since.
        WritePrecondition pre;
        pre.kind = it->isEmpty() ? WritePrecondition::Kind::Missing : WritePrecondition::Kind::UpdateTime;
        pre.updateTime = *it;
        if (!first)
            body += ',';
        first = false;
        encodeVerify(it.key(), pre, m_names, body);
    }
    body += "]}";
    if (first)
        co_return; // nothing to write or check

    const velnor::http::Response answer = co_await post(url(m_names.root, "commit"), body, resendable, true);
    if (answer.status != 200) {
        // With several writes it is not known here which one failed, so only a lone write lets the
        // error name its document.
        Error e = storeFailure(answer, writes.size() == 1 ? updatedPath : QString());
        const QString status = parseApiError(answer.body).status;
        // In a transaction, a condition that no longer holds means that a document was changed by
        // somebody else. It is reported as "aborted", the code for contention, whichever of these
        // statuses the service chose. Outside a transaction they keep their own errors from
        // storeFailure.
        if (inTransaction
            && (status == QLatin1String("FAILED_PRECONDITION") || status == QLatin1String("ALREADY_EXISTS")
                || status == QLatin1String("ABORTED") || answer.status == 409))
            throw storeError(QStringLiteral("aborted"),
                             QStringLiteral("Too much contention on these documents. Please try again."));
        // Sent once and answered by a busy service: it may have been applied.
        if (e.code() == QLatin1String("unavailable") && !resendable)
            throw WriteOutcomeUnknown();
        // storeFailure words this for a read; a commit gets the text for writes instead.
        if (e.code() == QLatin1String("unavailable"))
            throw unavailableFailure(true, false);
        throw e;
    }
    self->schedulePoll(true, true); // own commits reach polling listeners at once (the stream brings them itself)
}

// ---- listeners -------------------------------------------------------------

ListenerRegistration RestFirestore::listenDocument(QString path, QObject* context, DocumentCallback onNext,
                                                   ErrorCallback onError)
{
    // A bad path throws here at once, while a bad query is reported through the error callback by
    // listenQuery.
    doc(path);
    auto l = std::make_shared<Listener>();
    l->docPath = path;
    l->onDocument = std::move(onNext);
    l->onError = std::move(onError);
    // The delivery loops take a null context with this flag set for an object that is gone. The
    // flag tells such a listener from one that was registered without a context.
    l->hasContext = context != nullptr;
    l->context = context;
    return addListener(std::move(l));
}

ListenerRegistration RestFirestore::listenQuery(QuerySpec querySpec, QObject* context, QueryCallback onNext,
                                                ErrorCallback onError)
{
    auto l = std::make_shared<Listener>();
    l->isQuery = true;
    l->querySpec = std::move(querySpec);
    l->onQuery = std::move(onNext);
    l->onError = std::move(onError);
    l->hasContext = context != nullptr;
    l->context = context;
    try {
        // Listeners with equal keys share one request or stream target. The parent has to be part
        // of the key, since "posts" below two different documents can encode to the same query
        // text.
        l->queryKey = queryParent(l->querySpec.collectionPath, m_names).toUtf8() + '\n'
                    + encodeStructuredQuery(normalize(l->querySpec), m_names);
    } catch (const Error& e) {
        // A bad query reports once, as a listener error, and never polls.
        auto registration = addListener(l, false);
        // The entry is added only to get an id and a registration to return, and is then taken out
        // again. Callback and error are copied because the report runs from the event loop, after
        // this function has returned.
        const ErrorCallback report = l->onError;
        removeListener(l->id);
        const Error copy = e;
        QTimer::singleShot(0, m_context.get(), [report, copy] {
            if (report)
                report(copy);
            else
                velnor::logLine(QStringLiteral("Unhandled error: ") + copy.text());
        });
        return registration;
    }
    return addListener(std::move(l));
}

ListenerRegistration RestFirestore::addListener(std::shared_ptr<Listener> l, bool live)
{
    const quint64 id = m_nextListenerId++;
    l->id = id;
    // The registration and the context's destroyed signal share one remover. It may run after the
    // store has gone or the listener was removed; the weak pointer and the lookup in
    // removeListener turn such a call into nothing.
    std::weak_ptr<Firestore> weak = weak_from_this();
    auto remover = [weak, id] {
        if (auto self = weak.lock())
            static_cast<RestFirestore*>(self.get())->removeListener(id);
    };
    if (l->context)
        l->contextConnection = QObject::connect(l->context, &QObject::destroyed, m_context.get(), remover);
    const bool isQuery = l->isQuery;
    // Entered before the stream or a poll starts, since deliveries look for their listeners in
    // this map.
    m_listeners.emplace(id, l);
    if (!live)
        return ListenerRegistration(remover);
    if (m_useStream) {
        QString why;
        if (attachToStream(l, &why))
            return ListenerRegistration(remover);
        // In Auto mode attachToStream has already cleared m_useStream, so the code below starts
        // polling for this listener.
        if (m_options.listen == ListenTransport::Stream) {
            // Set to listen only over the stream: the listener fails, once.
            const Error e = storeError(QStringLiteral("unavailable"),
                                       QStringLiteral("Listening over the stream is set, but the stream's module "
                                                      "cannot be loaded: %1")
                                           .arg(why));
            const std::weak_ptr<Listener> weakListener = l;
            // Deferred so that the error callback does not run before the caller has its
            // registration. The listener may be removed in the meantime, hence both checks.
            QTimer::singleShot(0, m_context.get(), [this, weakListener, e] {
                if (auto failed = weakListener.lock(); failed && m_listeners.count(failed->id))
                    deliverError(failed, e);
            });
            return ListenerRegistration(remover);
        }
    }
    // A running timer is left alone, since starting it again would restart its interval.
    if (isQuery && !m_queryTimer.isActive())
        m_queryTimer.start();
    if (!isQuery && !m_documentTimer.isActive())
        m_documentTimer.start();
    schedulePoll(!isQuery, isQuery); // the first snapshot
    return ListenerRegistration(remover);
}

void RestFirestore::removeListener(quint64 id)
{
    // A second removal finds nothing and returns, so the registration, the context and a delivery
    // loop may each ask for it.
    auto it = m_listeners.find(id);
    if (it == m_listeners.end())
        return;
    QObject::disconnect(it->second->contextConnection);
    // Kept past the erase because detachFromStream needs the stream key. The erase has to come
    // first, or that function would count this listener as one that still listens.
    const std::shared_ptr<Listener> gone = it->second;
    m_listeners.erase(it);
    detachFromStream(*gone);
    bool documents = false, queries = false;
    for (const auto& [i, l] : m_listeners)
        (l->isQuery ? queries : documents) = true;
    if (!documents)
        m_documentTimer.stop();
    if (!queries)
        m_queryTimer.stop();
}

void RestFirestore::schedulePoll(bool documents, bool queries)
{
    if (m_useStream)
        return;
    if (documents) {
        // At most one poll of each kind runs. A request during a poll only sets the flag, which
        // sends the poll round once more, so five requests in that time cost one extra round. A
        // listener added while a request is under way depends on this, as its document was not
        // asked for.
        if (m_documentPollRunning)
            m_documentPollAgain = true;
        else
            velnor::spawn(pollDocuments(), QStringLiteral("Document listener"));
    }
    if (queries) {
        if (m_queryPollRunning)
            m_queryPollAgain = true;
        else
            velnor::spawn(pollQueries(), QStringLiteral("Query listener"));
    }
}

void RestFirestore::deliverError(const std::shared_ptr<Listener>& l, const Error& e)
{
    // The listener is removed before its callback runs, so an error is the last thing it hears.
    // The callback may drop the store, and nothing after the call uses this.
    const ErrorCallback onError = l->onError;
    removeListener(l->id);
    if (onError)
        onError(e);
    else
        velnor::logLine(QStringLiteral("Unhandled error: ") + e.text());
}

void RestFirestore::pollFailed(QTimer& timer, milliseconds normal)
{
    // m_outage is shared by both polls, so an outage is logged once and not for each attempt.
    if (!m_outage)
        velnor::logLine(QStringLiteral("Listening paused: the cloud project cannot be reached; retrying"));
    m_outage = true;
    // Doubles the interval up to 30 seconds, or up to the normal interval where that is longer.
    // From 5000 ms the steps are 10000, 20000 and 30000, where it stays; a normal interval of
    // 60000 ms is left unchanged.
    const auto slower = std::min<milliseconds>(std::max<milliseconds>(timer.intervalAsDuration() * 2, normal),
                                               std::max<milliseconds>(normal, milliseconds(30000)));
    timer.setInterval(slower);
}

void RestFirestore::pollSucceeded(QTimer& timer, milliseconds normal)
{
    if (m_outage)
        velnor::logLine(QStringLiteral("Listening resumed"));
    m_outage = false;
    // Ends the slowdown. Setting the interval of a running QTimer also restarts it, so the next
    // tick is counted from this answer.
    timer.setInterval(normal);
}

// The polls hold the store only between their requests: a store that goes
// away ends the request under way (see post), and the poll ends with it. While
// a poll delivers, it holds the store, since a callback may drop it.
QCoro::Task<> RestFirestore::pollDocuments()
{
    const std::weak_ptr<Firestore> weak = weak_from_this();
    m_documentPollRunning = true;
    bool again = false;
    do {
        if (weak.expired()) // the last delivery dropped it
            co_return;
        // Cleared before the paths are collected, so a request arriving during the reads below is
        // not lost.
        m_documentPollAgain = false;
        QStringList paths;
        // Listeners on the same document share one read.
        for (const auto& [id, l] : m_listeners)
            if (!l->isQuery && !paths.contains(l->docPath))
                paths << l->docPath;
        if (paths.isEmpty())
            break;
        // One batch read; when it is refused, each document alone, so that a
        // refusal stops only the listeners it concerns.
        QHash<QString, std::optional<RestDocument>> found;
        QHash<QString, Error> refused;
        bool outage = false;
        try {
            const auto all = co_await batchGet(paths, true);
            for (const auto& [p, d] : all)
                found.insert(p, d);
        } catch (const Error& e) {
            // With a single path the refusal already concerns just that document and is recorded.
            // With several, both maps stay empty, which leads to the single reads below.
            if (!stopsListener(e))
                outage = true;
            else if (paths.size() == 1)
                refused.insert(paths.front(), e);
        }
        if (weak.expired())
            co_return;
        // batchGet returns an entry even for a missing document, so an empty found without an
        // outage means that the batch was refused.
        if (!outage && found.isEmpty() && refused.isEmpty()) {
            for (const QString& p : paths) {
                try {
                    const QStringList one{p};
                    const auto single = co_await batchGet(one, true);
                    for (const auto& [q, d] : single)
                        found.insert(q, d);
                } catch (const Error& e) {
                    if (!stopsListener(e))
                        outage = true;
                    else
                        refused.insert(p, e);
                }
                if (weak.expired())
                    co_return;
                // An outage at this point discards what the single reads have gathered; the next
                // poll starts with the batch again.
                if (outage)
                    break;
            }
        }
        // Nothing has waited since the last expiry check, so the lock succeeds and self is not
        // null.
        const auto self = std::static_pointer_cast<RestFirestore>(weak.lock());
        if (outage) {
            self->pollFailed(self->m_documentTimer, self->m_options.documentPoll);
            break;
        }
        self->pollSucceeded(self->m_documentTimer, self->m_options.documentPoll);
        // Collected first because a callback may add or remove listeners, which would disturb a
        // loop over the map. For the same reason each one is looked up again before its turn.
        std::vector<std::shared_ptr<Listener>> due;
        for (const auto& [id, l] : self->m_listeners)
            if (!l->isQuery && paths.contains(l->docPath))
                due.push_back(l);
        for (const auto& l : due) {
            if (!self->m_listeners.count(l->id))
                continue;
            if (l->hasContext && !l->context) {
                self->removeListener(l->id);
                continue;
            }
            if (auto r = refused.constFind(l->docPath); r != refused.constEnd()) {
                self->deliverError(l, *r);
                continue;
            }
            const std::optional<RestDocument> d = found.value(l->docPath);
            // The update time tells versions apart, and "-" stands for a missing document.
            // delivered is checked as well, so that the first state goes out whatever its
            // signature is.
            const QByteArray signature = d ? d->updateTime.toUtf8() : QByteArray("-");
            if (l->delivered && signature == l->signature)
                continue;
            l->delivered = true;
            l->signature = signature;
            if (l->onDocument)
                l->onDocument(
                    DocumentSnapshot(DocumentReference(self, l->docPath), d.has_value(), d ? d->data : ValueMap()));
        }
        // Copied while the store is still held. self is released at the end of this round and the
        // store may go with it, which the check at the top of the loop catches.
        again = self->m_documentPollAgain;
    } while (again);
    if (!weak.expired())
        m_documentPollRunning = false;
}

QCoro::Task<> RestFirestore::pollQueries()
{
    const std::weak_ptr<Firestore> weak = weak_from_this();
    m_queryPollRunning = true;
    bool again = false;
    do {
        if (weak.expired()) // the last delivery dropped it
            co_return;
        m_queryPollAgain = false;
        QList<QByteArray> keys;
        // Queries with the same key are asked once. The specs are copied, since their listeners
        // may be gone by the time their turn comes.
        QHash<QByteArray, QuerySpec> specs;
        for (const auto& [id, l] : m_listeners)
            if (l->isQuery && !specs.contains(l->queryKey)) {
                keys << l->queryKey;
                specs.insert(l->queryKey, l->querySpec);
            }
        bool outage = false;
        for (const QByteArray& key : keys) {
            // The previous iteration has released its hold, and a callback in it may have dropped
            // the store.
            if (weak.expired())
                co_return;
            std::optional<QList<RestDocument>> docs;
            std::optional<Error> failure;
            try {
                docs = co_await queryDocuments(normalize(specs.value(key)), true);
            } catch (const Error& e) {
                failure = e;
            }
            const auto self = std::static_pointer_cast<RestFirestore>(weak.lock());
            if (!self)
                co_return;
            // The service is not answering, so the remaining queries are left for the next poll.
            // Results that came before this one have already been delivered.
            if (failure && !stopsListener(*failure)) {
                outage = true;
                break;
            }
            QByteArray signature;
            QList<DocumentSnapshot> snaps;
            if (docs)
                for (const RestDocument& d : *docs) {
                    // Taken in result order, so a change in content, membership or order alters
                    // the signature. The zero bytes keep neighbouring parts from running together.
                    signature += d.path.toUtf8() + '\0' + d.updateTime.toUtf8() + '\0';
                    snaps.append(DocumentSnapshot(DocumentReference(self, d.path), true, d.data));
                }
            std::vector<std::shared_ptr<Listener>> due;
            for (const auto& [id, l] : self->m_listeners)
                if (l->isQuery && l->queryKey == key)
                    due.push_back(l);
            for (const auto& l : due) {
                if (!self->m_listeners.count(l->id))
                    continue;
                if (l->hasContext && !l->context) {
                    self->removeListener(l->id);
                    continue;
                }
                // A refusal ends only the listeners of this query; the loop goes on with the next
                // key.
                if (failure) {
                    self->deliverError(l, *failure);
                    continue;
                }
                if (l->delivered && signature == l->signature)
                    continue;
                l->delivered = true;
                l->signature = signature;
                if (l->onQuery)
                    l->onQuery(QuerySnapshot(snaps));
            }
        }
        // Held anew for the members used below, because the holds inside the loop ended with their
        // iterations.
        const auto self = weak.lock();
        if (!self)
            co_return;
        if (outage) {
            pollFailed(m_queryTimer, m_options.queryPoll);
            break;
        }
        // Without keys nothing was asked, so an outage noted by the document poll must not be
        // cleared.
        if (!keys.isEmpty())
            pollSucceeded(m_queryTimer, m_options.queryPoll);
        again = m_queryPollAgain;
    } while (again);
    if (!weak.expired())
        m_queryPollRunning = false;
}

// ---- listening over the stream ---------------------------------------------

bool RestFirestore::attachToStream(const std::shared_ptr<Listener>& l, QString* error)
{
    // The prefix keeps documents and queries apart in the maps they share, and streamState reads
    // the kind of a key from it.
    l->streamKey = l->isQuery ? QByteArray("q\n" + l->queryKey) : QByteArray("d\n" + l->docPath.toUtf8());
    const QByteArray key = l->streamKey;
    if (m_streamTargets.contains(key)) {
        // Another listener of a target already open: its last state at once, if it has one.
        if (m_streamLast.contains(key))
            QTimer::singleShot(0, m_context.get(), [this, key] {
                // Runs from the event loop, when the target may already be closed, hence the
                // second look. streamState addresses all listeners of the key, and those that have
                // shown this state skip it by its signature.
                if (m_streamLast.contains(key))
                    streamState(key, m_streamLast.value(key));
            });
        return true;
    }
    // Created for the first listener and shared by later ones. The store owns the stream, so the
    // stream's callbacks hold the store only weakly; shared pointers would form a cycle and keep
    // both alive.
    if (!m_stream) {
        ListenStreamOptions o;
        o.baseUrl = m_options.baseUrl;
        o.database = QStringLiteral("projects/%1/databases/%2").arg(m_options.projectId, m_options.databaseId);
        o.root = m_names.root;
        o.apiKey = m_client->apiKey();
        o.authorizer = m_authorizer;
        o.backoff = [client = m_client](int n) { return client->backoff(n); };
        o.timing = m_client->timing();
        o.giveUpAfter = m_options.listen == ListenTransport::Auto ? 3 : 0;
        const std::weak_ptr<Firestore> weak = weak_from_this();
        m_stream = ListenStream::create(
            o,
            [weak](const QString& why) {
                if (auto self = weak.lock())
                    static_cast<RestFirestore*>(self.get())->streamGaveUp(why);
            },
            error);
        if (!m_stream) {
            // An empty key marks the listener as not being on the stream, so detachFromStream
            // ignores it. The flag cleared in Auto mode sends later listeners to polling without
            // another attempt to load the stream.
            l->streamKey.clear();
            if (m_options.listen == ListenTransport::Auto) {
                velnor::logLine(QStringLiteral("The Listen stream cannot be loaded (%1); polling instead").arg(*error));
                m_useStream = false;
            }
            return false;
        }
    }
    const std::weak_ptr<Firestore> weak = weak_from_this();
    auto refused = [weak, key](const Error& e) {
        if (auto self = weak.lock())
            static_cast<RestFirestore*>(self.get())->streamRefused(key, e);
    };
    int handle = 0;
    if (l->isQuery) {
        const NormalizedQuery q = normalize(l->querySpec);
        handle = m_stream->addQuery(q, queryParent(q.collectionPath, m_names), encodeStructuredQuery(q, m_names),
                                    [weak, key](const QList<RestDocument>& docs) {
                                        if (auto self = weak.lock())
                                            static_cast<RestFirestore*>(self.get())->streamState(key, docs);
                                    },
                                    refused);
    } else {
        // A document's state is passed on as a list of one or none, so that streamState can take
        // both kinds.
        handle = m_stream->addDocument(
            l->docPath,
            [weak, key](const std::optional<RestDocument>& d) {
                if (auto self = weak.lock())
                    static_cast<RestFirestore*>(self.get())->streamState(key, d ? QList<RestDocument>{*d}
                                                                                : QList<RestDocument>{});
            },
            refused);
    }
    // Later listeners with this key join the target through this entry, and detachFromStream needs
    // the handle to close it.
    m_streamTargets.insert(key, handle);
    return true;
}

void RestFirestore::detachFromStream(const Listener& l)
{
    // The target is closed only when its last listener has gone, so the caller must already have
    // taken that listener out of m_listeners.
    if (l.streamKey.isEmpty() || !m_streamTargets.contains(l.streamKey))
        return;
    for (const auto& [id, other] : m_listeners)
        if (other->streamKey == l.streamKey)
            return; // still listened
    const int handle = m_streamTargets.take(l.streamKey);
    m_streamLast.remove(l.streamKey);
    if (m_stream)
        m_stream->remove(handle);
}

void RestFirestore::streamState(const QByteArray& key, const QList<RestDocument>& docs)
{
    const auto self = std::static_pointer_cast<RestFirestore>(shared_from_this()); // a callback may drop the store
    // Kept for listeners that join this target later.
    m_streamLast.insert(key, docs);
    const bool isQuery = key.startsWith('q');
    // Must be built as in the two polls: a listener moved from the stream to polling compares the
    // new signature with the one stored here.
    QByteArray signature;
    if (isQuery)
        for (const RestDocument& d : docs)
            signature += d.path.toUtf8() + '\0' + d.updateTime.toUtf8() + '\0';
    else
        signature = docs.isEmpty() ? QByteArray("-") : docs.front().updateTime.toUtf8();
    std::vector<std::shared_ptr<Listener>> due;
    for (const auto& [id, l] : m_listeners)
        if (l->streamKey == key)
            due.push_back(l);
    std::optional<QList<DocumentSnapshot>> snaps;
    for (const auto& l : due) {
        if (!m_listeners.count(l->id))
            continue;
        if (l->hasContext && !l->context) {
            removeListener(l->id);
            continue;
        }
        if (l->delivered && signature == l->signature)
            continue;
        l->delivered = true;
        l->signature = signature;
        if (isQuery) {
            // Built at most once, and only if a listener has yet to see this state.
            if (!snaps) {
                snaps.emplace();
                for (const RestDocument& d : docs)
                    snaps->append(DocumentSnapshot(DocumentReference(self, d.path), true, d.data));
            }
            if (l->onQuery)
                l->onQuery(QuerySnapshot(*snaps));
        } else if (l->onDocument) {
            l->onDocument(DocumentSnapshot(DocumentReference(self, l->docPath), !docs.isEmpty(),
                                           docs.isEmpty() ? ValueMap() : docs.front().data));
        }
    }
}

void RestFirestore::streamRefused(const QByteArray& key, const Error& e)
{
    const auto self = shared_from_this();
    // The target leaves the map before its listeners are removed, so detachFromStream finds no
    // entry and does not ask the stream to remove a target that was refused.
    m_streamTargets.remove(key);
    m_streamLast.remove(key);
    std::vector<std::shared_ptr<Listener>> due;
    for (const auto& [id, l] : m_listeners)
        if (l->streamKey == key)
            due.push_back(l);
    for (const auto& l : due)
        if (m_listeners.count(l->id))
            deliverError(l, e);
}

// The stream gave up: every listener polls from now on (what each already
// showed is kept, so an unchanged state is not shown again).
void RestFirestore::streamGaveUp(const QString& why)
{
    velnor::logLine(QStringLiteral("Listening over the stream failed (%1); polling instead").arg(why));
    // This is reached from the stream's own callback, and destroying the stream here would pull it
    // away under its running code. The event loop does it after the callback has returned.
    QTimer::singleShot(0, m_context.get(), [this] {
        // schedulePoll returns early while this flag is set, so it has to be cleared before the
        // call at the end.
        m_useStream = false;
        // Added up before the reset below, while the stream still exists.
        m_streamedBefore += streamDocumentsReceived();
        m_stream.reset();
        m_streamTargets.clear();
        m_streamLast.clear();
        bool documents = false, queries = false;
        for (const auto& [id, l] : m_listeners) {
            // Without a key, a later removal of this listener leaves the stream's maps alone.
            l->streamKey.clear();
            (l->isQuery ? queries : documents) = true;
        }
        if (documents && !m_documentTimer.isActive())
            m_documentTimer.start();
        if (queries && !m_queryTimer.isActive())
            m_queryTimer.start();
        schedulePoll(documents, queries);
    });
}

} // namespace cloud::rest
