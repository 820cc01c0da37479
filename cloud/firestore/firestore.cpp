/*
 * Builds requests to the store: references, queries, batches and transactions gather paths,
 * conditions and writes, then hand them to the Firestore object they share, which carries them
 * out. Text given to doc and collection is checked there, so a reference made that way can pass
 * its path on unchecked. Query methods leave their object alone and return a changed copy, while
 * batches and transactions collect writes in place until commit. A write to a single document is a
 * commit with a list of one, so it takes the same route as a batch.
 */
#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTimer>
#include <QRandomGenerator>

namespace cloud {
namespace {

QStringList splitPath(const QString& path) { return path.split(QLatin1Char('/')); }

// Splitting keeps empty parts, so this also refuses an empty path, a slash at either end and a
// double slash.
void checkSegments(const QString& path, const QStringList& segments)
{
    for (const QString& s : segments)
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
            throw storeError(QStringLiteral("invalid-argument"),
                             QStringLiteral("Invalid path (%1). Paths must not contain empty segments, \".\" or "
                                            "\"..\".")
                                 .arg(path));
}

QString checkedCollectionPath(const QString& path)
{
    const QStringList segments = splitPath(path);
    checkSegments(path, segments);
    // Collections and documents alternate along a path, so parity tells them apart: "users" and
    // "users/abc/orders" have 1 and 3 segments, the document "users/abc" has 2.
    if (segments.size() % 2 != 1)
        throw storeError(QStringLiteral("invalid-argument"),
                         QStringLiteral("Invalid collection reference. Collection references must have an odd "
                                        "number of segments, but %1 has %2.")
                             .arg(path)
                             .arg(segments.size()));
    return path;
}

QString checkedDocumentPath(const QString& path)
{
    const QStringList segments = splitPath(path);
    checkSegments(path, segments);
    if (segments.size() % 2 != 0)
        throw storeError(QStringLiteral("invalid-argument"),
                         QStringLiteral("Invalid document reference. Document references must have an even "
                                        "number of segments, but %1 has %2.")
                             .arg(path)
                             .arg(segments.size()));
    return path;
}

// Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole path is the answer, as
// for a top-level collection.
QString lastSegment(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The fields go into a shared constant map, so the bound does not depend on the snapshot's
// lifetime and copies of the query share one map.
CursorDocument cursorOf(const DocumentSnapshot& snap)
{
    return {snap.id(), std::make_shared<const ValueMap>(snap.data()), snap.exists()};
}

} // namespace

// Nothing is asked of the store: uniqueness rests on chance alone, with 62^20 (about 2^119)
// possible ids drawn from the system's random source.
QString autoId()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    QRandomGenerator* rng = QRandomGenerator::system();
    // bounded(62) gives 0 to 61, which covers the letters and digits and leaves out the
    // terminating null of the array.
    for (int i = 0; i < 20; ++i)
        id += QLatin1Char(chars[rng->bounded(62)]);
    return id;
}

// ---- Firestore -------------------------------------------------------------

CollectionReference Firestore::collection(const QString& path)
{
    return CollectionReference(shared_from_this(), checkedCollectionPath(path));
}

DocumentReference Firestore::doc(const QString& path)
{
    return DocumentReference(shared_from_this(), checkedDocumentPath(path));
}

WriteBatch Firestore::batch() { return WriteBatch(shared_from_this()); }

// Attempts count from 1; a lower number would make the shift below negative.
QCoro::Task<> Firestore::retryPause(int attempt)
{
    // Up to 20 ms, doubling with each attempt: other clients' commits get through.
    const int cap = 20 << std::min(attempt - 1, 4);
    // The wait is drawn from 0 to cap, both included, so that clients that collided do not try
    // again in step. Attempt 3 waits at most 80 ms; from attempt 5 on the limit stays at 320 ms.
    co_await QCoro::sleepFor(std::chrono::milliseconds(QRandomGenerator::global()->bounded(cap + 1)));
}

// Goes by the code alone. An "unavailable" failure, such as WriteOutcomeUnknown, gives false, so a
// write that may already have been saved does not count as one to repeat.
bool detail::isRetryable(const Error& e) { return e.code() == QLatin1String("aborted"); }

// ---- DocumentReference -----------------------------------------------------

DocumentReference::DocumentReference(std::shared_ptr<Firestore> firestore, QString path)
    : m_firestore(std::move(firestore)), m_path(std::move(path))
{
}

QString DocumentReference::id() const { return lastSegment(m_path); }

CollectionReference DocumentReference::parent() const
{
    // Dropping one segment from an even count leaves an odd one, so the result needs no check:
    // "users/abc" gives "users".
    return CollectionReference(m_firestore, m_path.left(m_path.lastIndexOf(QLatin1Char('/'))));
}

CollectionReference DocumentReference::collection(const QString& path) const
{
    // The whole path is checked, not just the added part. As the document has an even count, the
    // added part must be odd: "orders" fits, "orders/x" throws.
    return CollectionReference(m_firestore, checkedCollectionPath(m_path + QLatin1Char('/') + path));
}

// The second argument is the place for a transaction id, which Transaction::get fills in; a plain
// read belongs to none.
QCoro::Task<DocumentSnapshot> DocumentReference::get() const { return m_firestore->getDocument(m_path, {}); }

QCoro::Task<> DocumentReference::set(ValueMap data, SetOptions options) const
{
    return m_firestore->commit({Write{Write::Kind::Set, m_path, std::move(data), options.merge}}, {});
}

QCoro::Task<> DocumentReference::update(ValueMap data) const
{
    return m_firestore->commit({Write{Write::Kind::Update, m_path, std::move(data), false}}, {});
}

QCoro::Task<> DocumentReference::del() const
{
    return m_firestore->commit({Write{Write::Kind::Delete, m_path, {}, false}}, {});
}

ListenerRegistration DocumentReference::snapshots(QObject* context, DocumentCallback onNext,
                                                  ErrorCallback onError) const
{
    return m_firestore->listenDocument(m_path, context, std::move(onNext), std::move(onError));
}

// ---- Query -----------------------------------------------------------------

Query::Query(std::shared_ptr<Firestore> firestore, QuerySpec querySpec)
    : m_firestore(std::move(firestore)), m_querySpec(std::move(querySpec))
{
}

Query Query::where(const QString& field, const QString& op, Value value) const
{
    // The text forms of where and orderBy may throw at once, for a malformed field or an unknown
    // operator, long before the query is run.
    const FieldPath path = field == QLatin1String("__name__") ? FieldPath::documentId() : FieldPath::fromDotted(field);
    return where(path, parseFilterOp(op), std::move(value));
}

Query Query::where(const FieldPath& field, FilterOp op, Value value) const
{
    // Works on a copy, so a base query can be kept and extended in several ways. Filters add up
    // from call to call.
    Query q = *this;
    q.m_querySpec.filters.append(Filter{field, op, std::move(value)});
    return q;
}

Query Query::orderBy(const QString& field, bool descending) const
{
    Query q = *this;
    const FieldPath path = field == QLatin1String("__name__") ? FieldPath::documentId() : FieldPath::fromDotted(field);
    // Orders are appended too, so the sequence of calls is the sequence of sort keys.
    q.m_querySpec.orders.append(Order{path, descending});
    return q;
}

Query Query::limit(qint64 count) const
{
    Query q = *this;
    // Unlike filters and orders, a limit replaces the one before it.
    q.m_querySpec.limit = count;
    return q;
}

// There is one slot for the start and one for the end, so the last call for a side wins: startAt
// followed by startAfter keeps only the latter.
Query Query::withBound(bool start, Bound bound) const
{
    Query q = *this;
    (start ? q.m_querySpec.start : q.m_querySpec.end) = std::move(bound);
    return q;
}

// The last member says whether the bound itself belongs to the result: true for the At forms,
// false for After and Before.
Query Query::startAt(ValueList values) const { return withBound(true, {std::move(values), std::nullopt, true}); }
Query Query::startAfter(ValueList values) const { return withBound(true, {std::move(values), std::nullopt, false}); }
Query Query::endAt(ValueList values) const { return withBound(false, {std::move(values), std::nullopt, true}); }
Query Query::endBefore(ValueList values) const { return withBound(false, {std::move(values), std::nullopt, false}); }
// With a snapshot the list of values stays empty and the document travels as a cursor; the forms
// above do the reverse.
Query Query::startAt(const DocumentSnapshot& d) const { return withBound(true, {{}, cursorOf(d), true}); }
Query Query::startAfter(const DocumentSnapshot& d) const { return withBound(true, {{}, cursorOf(d), false}); }
Query Query::endAt(const DocumentSnapshot& d) const { return withBound(false, {{}, cursorOf(d), true}); }
Query Query::endBefore(const DocumentSnapshot& d) const { return withBound(false, {{}, cursorOf(d), false}); }

QCoro::Task<QuerySnapshot> Query::get() const { return m_firestore->runQuery(m_querySpec); }
QCoro::Task<qint64> Query::count() const { return m_firestore->runCount(m_querySpec); }

ListenerRegistration Query::snapshots(QObject* context, QueryCallback onNext, ErrorCallback onError) const
{
    return m_firestore->listenQuery(m_querySpec, context, std::move(onNext), std::move(onError));
}

// ---- CollectionReference ---------------------------------------------------

CollectionReference::CollectionReference(std::shared_ptr<Firestore> firestore, QString path)
    : Query(std::move(firestore), QuerySpec{std::move(path), {}, {}, std::nullopt, std::nullopt, std::nullopt})
{
}

QString CollectionReference::id() const { return lastSegment(path()); }

DocumentReference CollectionReference::parent() const
{
    const qsizetype slash = path().lastIndexOf(QLatin1Char('/'));
    // A top-level collection has no parent document, so the caller gets a default-made reference,
    // with no store behind it. "users/abc/orders" gives "users/abc".
    if (slash < 0)
        return {};
    return DocumentReference(m_firestore, path().left(slash));
}

DocumentReference CollectionReference::doc(const QString& docPath) const
{
    // An empty id asks for a new random one. The argument may also be a longer path:
    // "abc/orders/x" under "users" makes 4 segments and passes, "abc/orders" makes 3 and throws.
    const QString id = docPath.isEmpty() ? autoId() : docPath;
    return DocumentReference(m_firestore, checkedDocumentPath(path() + QLatin1Char('/') + id));
}

namespace {
// The parameters are taken by value so that they live in the coroutine's frame while it waits; add
// passes a temporary that is gone by then. If the write fails, the failure reaches the caller in
// place of the reference.
QCoro::Task<DocumentReference> addDocument(DocumentReference ref, ValueMap data)
{
    co_await ref.set(std::move(data));
    co_return ref;
}
} // namespace

QCoro::Task<DocumentReference> CollectionReference::add(ValueMap data) const
{
    return addDocument(doc(), std::move(data));
}

// ---- snapshots -------------------------------------------------------------

const Value* DocumentSnapshot::field(const QString& fieldPath) const
{
    // The pointer leads into this snapshot's data and must not be used after the snapshot is gone.
    // A malformed path throws, whereas a missing field gives nullptr.
    return FieldPath::fromDotted(fieldPath).lookup(m_data);
}

Value DocumentSnapshot::get(const QString& fieldPath) const
{
    // Returns a value of its own, which may outlive the snapshot, and treats a missing field as an
    // error; callers that expect gaps use field.
    if (const Value* v = field(fieldPath))
        return *v;
    throw storeError(QStringLiteral("invalid-argument"),
                     QStringLiteral("Field \"%1\" does not exist within the document %2.")
                         .arg(fieldPath, m_reference.path()));
}

// ---- WriteBatch ------------------------------------------------------------

WriteBatch::WriteBatch(std::shared_ptr<Firestore> firestore) : m_firestore(std::move(firestore)) {}

WriteBatch& WriteBatch::set(const DocumentReference& ref, ValueMap data, SetOptions options)
{
    m_writes.append(Write{Write::Kind::Set, ref.path(), std::move(data), options.merge});
    return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, ValueMap data)
{
    m_writes.append(Write{Write::Kind::Update, ref.path(), std::move(data), false});
    return *this;
}

WriteBatch& WriteBatch::del(const DocumentReference& ref)
{
    m_writes.append(Write{Write::Kind::Delete, ref.path(), {}, false});
    return *this;
}

QCoro::Task<> WriteBatch::commit()
{
    // This is not a coroutine, so a second commit throws from the call itself, before there is a
    // task to await.
    if (m_committed)
        throw storeError(QStringLiteral("failed-precondition"),
                         QStringLiteral("A write batch can no longer be used after commit() has been called."));
    // Set before the store is called, so a commit that fails uses up the batch as well; another
    // try needs a new one.
    m_committed = true;
    return m_firestore->commit(std::move(m_writes), {});
}

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(std::shared_ptr<Firestore> firestore, QString id)
    : m_state(std::make_shared<State>(State{std::move(firestore), std::move(id), {}}))
{
}

const QString& Transaction::id() const { return m_state->id; }

QCoro::Task<DocumentSnapshot> Transaction::get(const DocumentReference& ref) const
{
    // Writes are only gathered here and sent at commit, so a later read could not see them. One
    // gathered write is enough to refuse every further read, and the refusal is thrown by the call
    // itself.
    if (!m_state->writes.isEmpty())
        throw storeError(QStringLiteral("invalid-argument"),
                         QStringLiteral("Firestore transactions require all reads to be executed before all "
                                        "writes."));
    return m_state->firestore->getDocument(ref.path(), m_state->id);
}

Transaction& Transaction::set(const DocumentReference& ref, ValueMap data, SetOptions options)
{
    // The list lives in the shared state, so copies of a Transaction add to the same list, in the
    // order of the calls.
    m_state->writes.append(Write{Write::Kind::Set, ref.path(), std::move(data), options.merge});
    return *this;
}

Transaction& Transaction::update(const DocumentReference& ref, ValueMap data)
{
    m_state->writes.append(Write{Write::Kind::Update, ref.path(), std::move(data), false});
    return *this;
}

Transaction& Transaction::del(const DocumentReference& ref)
{
    m_state->writes.append(Write{Write::Kind::Delete, ref.path(), {}, false});
    return *this;
}

// The list is passed without being moved out, unlike in WriteBatch, so the state keeps its writes
// after the commit.
QCoro::Task<> Transaction::commit() const { return m_state->firestore->commit(m_state->writes, m_state->id); }

// Passes only the id, since the gathered writes have not gone to the store; they stay in the
// state.
void Transaction::rollback() const { m_state->firestore->rollback(m_state->id); }

// ---- filter operators ------------------------------------------------------

namespace {
struct OpName {
    FilterOp op;
    const char* text;
};
// Read in both directions, by parseFilterOp and filterOpText, so a new operator needs just one row
// here, and a decision in isInequality.
const OpName kOps[] = {
    {FilterOp::Equal, "=="},
    {FilterOp::NotEqual, "!="},
    {FilterOp::Less, "<"},
    {FilterOp::LessOrEqual, "<="},
    {FilterOp::Greater, ">"},
    {FilterOp::GreaterOrEqual, ">="},
    {FilterOp::ArrayContains, "array-contains"},
    {FilterOp::ArrayContainsAny, "array-contains-any"},
    {FilterOp::In, "in"},
    {FilterOp::NotIn, "not-in"},
};
} // namespace

FilterOp parseFilterOp(const QString& op)
{
    // The match is exact, including case and spaces: "IN" or "== " throws.
    for (const OpName& o : kOps)
        if (op == QLatin1String(o.text))
            return o.op;
    throw storeError(QStringLiteral("invalid-argument"),
                     QStringLiteral("Invalid query operator '%1'.").arg(op));
}

QString filterOpText(FilterOp op)
{
    for (const OpName& o : kOps)
        if (o.op == op)
            return QLatin1String(o.text);
    // Reached only for an operator without a row in kOps; it gives an empty text rather than an
    // error.
    return {};
}

// "!=" and "not-in" count as inequalities though they name no range; "==", "in" and the two array
// operators do not.
bool isInequality(FilterOp op)
{
    return op == FilterOp::NotEqual || op == FilterOp::Less || op == FilterOp::LessOrEqual
        || op == FilterOp::Greater || op == FilterOp::GreaterOrEqual || op == FilterOp::NotIn;
}

} // namespace cloud
