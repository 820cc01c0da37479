/*
 * Keeps documents, field indexes and a commit counter in the project's SQLite database, and turns
 * commits into listener snapshots. A commit runs in one SQL transaction: it compares the versions
 * the caller's transaction read, applies the writes, updates the index entries and stamps changed
 * documents with the new commit_seq. The touched collections are then marked dirty here, and
 * everything is marked dirty in the peers of the same directory. A zero-delay timer re-runs the
 * due listeners, which are called on first delivery or when their signature has changed. Pending
 * transactions are just version maps in memory, so no SQL transaction stays open between begin and
 * commit.
 */
#include "cloud/firestore/local/local_firestore.h"

#include "cloud/firestore/local/apply_write.h"
#include "cloud/firestore/local/doc_codec.h"
#include "cloud/firestore/local/index_key.h"
#include "cloud/local/project_db.h"
#include "common/log.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <mutex>

namespace cloud::local {
namespace {

// Clients of the same project in this process, so that one's commits reach
// the others' listeners at once (other processes are noticed by polling).
std::mutex g_peersMutex;
// Callers hold g_peersMutex. The lists hold plain pointers, which do not keep a client alive; the
// destructor takes its own out.
QHash<QString, QList<LocalFirestore*>>& peers()
{
    static QHash<QString, QList<LocalFirestore*>> p;
    return p;
}

// With /work as the working directory, "proj" and "/work/proj" give the same key. Symbolic links
// are not resolved, so a client opened through one is a stranger here and is noticed by polling.
QString peerKey(const QString& projectDir) { return QFileInfo(projectDir).absoluteFilePath(); }

// "users/ann/posts/p1" gives "users/ann/posts" and "p1". Without a slash both halves are the whole
// text, which checkDocumentPath rules out for reads and writes.
std::pair<QString, QString> splitDocumentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return {path.left(slash), path.mid(slash + 1)};
}

// "users/ann/posts" and "users/bob/posts" both give "posts", so they share index definitions and
// their entries differ by pid. A top-level path has no slash: -1 + 1 = 0 keeps it whole.
QString collectionIdOf(const QString& collectionPath)
{
    return collectionPath.mid(collectionPath.lastIndexOf(QLatin1Char('/')) + 1);
}

// Both tests throw invalid-argument. The shortest reserved id is "____": the length test stops the
// two underscores at each end from overlapping, so "___" passes.
void checkDocumentPath(const QString& path)
{
    // Collection and document segments alternate, so a document path has an even number:
    // "users/ann" passes, "users/ann/posts" fails. split keeps empty parts, so a leading, trailing
    // or doubled slash shows up as an empty segment and is refused.
    const QStringList segments = path.split(QLatin1Char('/'));
    bool ok = segments.size() >= 2 && segments.size() % 2 == 0;
    for (const QString& s : segments)
        ok = ok && !s.isEmpty() && s != QLatin1String(".") && s != QLatin1String("..");
    if (!ok)
        throw storeError(QStringLiteral("invalid-argument"), QStringLiteral("Invalid document path: %1").arg(path));
    // Ids of the form __...__ are the cloud's own.
    for (const QString& s : segments)
        if (s.size() >= 4 && s.startsWith(QLatin1String("__")) && s.endsWith(QLatin1String("__")))
            throw storeError(QStringLiteral("invalid-argument"),
                             QStringLiteral("Resource id \"%1\" is invalid because it is reserved.").arg(s));
}

// A missing row reads as 0. The value is copied out before the reset, because a SELECT left
// unfinished would stay active and hold its read open.
qint64 metaValue(Database& db, const char* key)
{
    Statement& s = db.cached("SELECT value FROM meta WHERE key = ?");
    s.bind(1, QString::fromLatin1(key));
    const qint64 v = s.step() ? s.int64(0) : 0;
    s.reset();
    return v;
}

// Changes an existing row and creates none, so the key must already be in the table. Callers read,
// add one and store inside one SQL transaction.
void setMetaValue(Database& db, const char* key, qint64 value)
{
    Statement& s = db.cached("UPDATE meta SET value = ? WHERE key = ?");
    s.bind(1, value).bind(2, QString::fromLatin1(key));
    s.run();
}

} // namespace

// make_shared cannot reach the private constructor. The object has to be owned by a shared_ptr,
// since reads and listeners call shared_from_this and weak_from_this.
std::shared_ptr<LocalFirestore> LocalFirestore::open(const QString& projectDir)
{
    return std::shared_ptr<LocalFirestore>(new LocalFirestore(projectDir));
}

LocalFirestore::LocalFirestore(const QString& projectDir)
    : m_projectDir(projectDir), m_db(openProjectDatabase(projectDir)), m_context(std::make_unique<QObject>())
{
    m_pollTimer.setInterval(100);
    // m_context is the receiver, so deleting it cuts this connection; that is what lets the lambda
    // hold a plain this. The timer itself starts with the first listener.
    QObject::connect(&m_pollTimer, &QTimer::timeout, m_context.get(), [this] { pollOtherWriters(); });
    // Registration comes last: if opening the database throws, no destructor runs that could take
    // the pointer out again.
    std::lock_guard lock(g_peersMutex);
    peers()[peerKey(m_projectDir)].append(this);
}

LocalFirestore::~LocalFirestore()
{
    {
        // Leaving the list comes first and under the lock, so that a peer's commitNow cannot call
        // markDirty on a client that is being torn down.
        std::lock_guard lock(g_peersMutex);
        peers()[peerKey(m_projectDir)].removeAll(this);
    }
    m_pollTimer.stop();
    // Ends the poll connection and any refresh still waiting in the event loop.
    m_context.reset();
    for (auto& [id, l] : m_listeners)
        QObject::disconnect(l->contextConnection);
}

// ---- storage ---------------------------------------------------------------

std::optional<qint64> LocalFirestore::collectionId(const QString& path)
{
    // No value when the path has no row. Readers take that as "document missing" and do not create
    // the row, so a read never writes.
    Statement& s = m_db->cached("SELECT pid FROM collections WHERE path = ?");
    s.bind(1, path);
    std::optional<qint64> pid;
    if (s.step())
        pid = s.int64(0);
    s.reset();
    return pid;
}

// Called inside commitNow's SQL transaction, so look-up and insert act as one step and a rollback
// takes the new row away too.
qint64 LocalFirestore::ensureCollection(const QString& path)
{
    if (auto pid = collectionId(path))
        return *pid;
    Statement& s = m_db->cached("INSERT INTO collections(path, cid) VALUES (?, ?)");
    s.bind(1, path).bind(2, collectionIdOf(path));
    s.run();
    return m_db->lastInsertRowId();
}

// On a miss, data and version keep the caller's values, which is why callers start with an empty
// map and version 0.
bool LocalFirestore::loadDocument(qint64 pid, const QString& id, ValueMap& data, qint64& version)
{
    Statement& s = m_db->cached("SELECT data, version FROM documents WHERE pid = ? AND id = ?");
    s.bind(1, pid).bind(2, id);
    const bool found = s.step();
    if (found) {
        version = s.int64(1);
        try {
            data = decodeDocument(s.blobView(0)); // before the reset, which ends the bytes' life
        } catch (...) {
            // The cached statement is used again later, so it must not be left in the middle of a
            // row when decoding fails.
            s.reset();
            throw;
        }
    }
    s.reset();
    return found;
}

DocumentSnapshot LocalFirestore::readDocument(const QString& path, const QString& transactionId)
{
    checkDocumentPath(path);
    auto txn = m_transactions.end();
    if (!transactionId.isEmpty()) {
        // Commit and rollback remove the id, so a finished transaction is refused here before
        // anything is read.
        txn = m_transactions.find(transactionId);
        if (txn == m_transactions.end())
            throw storeError(QStringLiteral("failed-precondition"),
                             QStringLiteral("The transaction is no longer valid."));
    }
    const auto [collectionPath, id] = splitDocumentPath(path);
    ValueMap data;
    qint64 version = 0;
    bool exists = false;
    {
        // One read transaction lets the collection look-up and the document load see the same
        // state of the database.
        Transaction read(*m_db, Transaction::Mode::Deferred);
        if (auto pid = collectionId(collectionPath))
            exists = loadDocument(*pid, id, data, version);
        read.commit();
    }
    // The first read of a path decides. If it was read at version 5 and again at 7, 5 stays
    // recorded and the commit aborts. Recording 0 for a missing document also catches its creation
    // by someone else.
    if (txn != m_transactions.end() && !txn->contains(path))
        txn->insert(path, exists ? version : 0);
    return DocumentSnapshot(DocumentReference(shared_from_this(), path), exists, std::move(data));
}

// Parameters are taken by value because a coroutine must not depend on references into its caller.
// Nothing is awaited, so the read happens in one go and an error reaches the caller through the
// task.
QCoro::Task<DocumentSnapshot> LocalFirestore::getDocument(QString path, QString transactionId)
{
    auto self = shared_from_this();
    co_return readDocument(path, transactionId);
}

QuerySnapshot LocalFirestore::query(const QuerySpec& querySpec)
{
    const NormalizedQuery q = normalize(querySpec);
    QList<DocumentSnapshot> docs;
    // execute has already filtered, sorted and limited the hits, so they are wrapped in the order
    // they come.
    for (Hit& h : execute(q))
        docs.append(DocumentSnapshot(DocumentReference(shared_from_this(), q.collectionPath + QLatin1Char('/') + h.id),
                                     true, std::move(h.data)));
    return QuerySnapshot(std::move(docs));
}

QCoro::Task<QuerySnapshot> LocalFirestore::runQuery(QuerySpec querySpec)
{
    auto self = shared_from_this();
    co_return query(querySpec);
}

QCoro::Task<qint64> LocalFirestore::runCount(QuerySpec querySpec)
{
    auto self = shared_from_this();
    // Runs the whole query, document decoding included, so the cost is that of reading the result.
    // A limit caps the count: 50 matches with a limit of 10 count as 10.
    co_return qint64(execute(normalize(querySpec)).size());
}

// ---- writes ----------------------------------------------------------------

void LocalFirestore::commitNow(const QList<Write>& writes, const QString& transactionId)
{
    // Path to version read. It stays empty for a plain commit, which therefore skips the version
    // check below.
    QHash<QString, qint64> reads;
    if (!transactionId.isEmpty()) {
        auto it = m_transactions.find(transactionId);
        if (it == m_transactions.end())
            throw storeError(QStringLiteral("failed-precondition"),
                             QStringLiteral("The transaction is no longer valid."));
        reads = *it;
    }
    // All writes are checked before the SQL starts, so one bad path refuses the whole batch with
    // nothing stored.
    for (const Write& w : writes) {
        checkDocumentPath(w.path);
        validateWrite(w);
    }

    QSet<QString> changed;
    {
        Transaction sql(*m_db);
        // Picks up indexes that another client has added. Without this, updateIndexes would not
        // know them, and queries reading them would miss the documents written here.
        refreshIndexDefs();
        // A transaction commits only if what it read is unchanged.
        for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
            const auto [collectionPath, id] = splitDocumentPath(it.key());
            ValueMap ignored;
            qint64 version = 0;
            const auto pid = collectionId(collectionPath);
            const bool exists = pid && loadDocument(*pid, id, ignored, version);
            // A document read at version 4 and since stored as 7 aborts, as does one since deleted
            // (0 against 4) or one read as missing and since created.
            if ((exists ? version : 0) != it.value())
                throw storeError(QStringLiteral("aborted"),
                                 QStringLiteral("Too much contention on these documents. Please try again."));
        }
        // A transaction that only read still gets its version check, but uses up no commit number.
        if (writes.isEmpty()) {
            sql.commit();
        } else {
            // All documents changed by one commit share its number: with commit_seq at 41 they get
            // version 42. Version checks and listener signatures rely on a number not being used
            // twice. A commit whose writes change nothing still takes one, so gaps are normal.
            const qint64 seq = metaValue(*m_db, "commit_seq") + 1;
            setMetaValue(*m_db, "commit_seq", seq);
            const Timestamp commitTime = Timestamp::fromMillis(Timestamp::now().toMillis()); // as the cloud's
            for (const Write& w : writes) {
                const auto [collectionPath, id] = splitDocumentPath(w.path);
                // Loaded inside the loop, so a second write to the same path builds on the result
                // of the first.
                std::optional<ValueMap> before;
                std::optional<qint64> pid = collectionId(collectionPath);
                if (pid) {
                    ValueMap data;
                    qint64 version = 0;
                    if (loadDocument(*pid, id, data, version))
                        before = std::move(data);
                }
                const std::optional<ValueMap> after = applyWrite(before, w, commitTime);
                if ((!after && !before) || (after && before && *after == *before))
                    continue; // nothing changes: no new version, no snapshot
                // Reaching this without a pid means there was no document before and there is one
                // now, so a delete or a write without effect leaves no empty collection behind.
                if (!pid)
                    pid = ensureCollection(collectionPath);
                if (after) {
                    Statement& s = m_db->cached(
                        "INSERT OR REPLACE INTO documents(pid, id, data, version) VALUES (?, ?, ?, ?)");
                    s.bind(1, *pid).bind(2, id).bindBlob(3, encodeDocument(*after)).bind(4, seq);
                    s.run();
                } else {
                    Statement& s = m_db->cached("DELETE FROM documents WHERE pid = ? AND id = ?");
                    s.bind(1, *pid).bind(2, id);
                    s.run();
                }
                // Creating adds 1, deleting subtracts 1 and overwriting leaves the count alone.
                // The query planner weighs its plans by doc_count.
                if (bool(before) != bool(after)) {
                    Statement& s = m_db->cached("UPDATE collections SET doc_count = doc_count + ? WHERE pid = ?");
                    s.bind(1, after ? 1 : -1).bind(2, *pid);
                    s.run();
                }
                // Runs in the same SQL transaction as the document row, so row and index entries
                // are stored or rolled back together.
                updateIndexes(collectionIdOf(collectionPath), *pid, id, before ? &*before : nullptr,
                              after ? &*after : nullptr);
                changed.insert(collectionPath);
            }
            sql.commit();
        }
    }
    // Reached after success only; a commit that throws leaves the id registered until rollback.
    if (!transactionId.isEmpty())
        m_transactions.remove(transactionId);
    if (changed.isEmpty())
        return;
    markDirty(changed, false);
    // Holding the lock over the loop keeps the listed peers from being destroyed meanwhile. They
    // re-check all their listeners, and the signatures hold back unchanged results.
    std::lock_guard lock(g_peersMutex);
    for (LocalFirestore* peer : peers().value(peerKey(m_projectDir)))
        if (peer != this)
            peer->markDirty({}, true);
}

QCoro::Task<> LocalFirestore::commit(QList<Write> writes, QString transactionId)
{
    auto self = shared_from_this();
    commitNow(writes, transactionId);
    co_return;
}

QCoro::Task<QString> LocalFirestore::beginTransaction()
{
    QString id;
    // The id has to be unique within this client's map only, and a clash is drawn again. In base
    // 36, 64 bits take at most 13 characters.
    do {
        id = QString::number(QRandomGenerator::system()->generate64(), 36);
    } while (m_transactions.contains(id));
    // readDocument fills this map with versions, and commitNow compares them.
    m_transactions.insert(id, {});
    co_return id;
}

// Nothing has been written before the commit, so forgetting the versions is enough. An unknown or
// finished id does nothing.
void LocalFirestore::rollback(const QString& transactionId) { m_transactions.remove(transactionId); }

QList<std::pair<QString, ValueMap>> LocalFirestore::allDocuments()
{
    QList<std::pair<QString, ValueMap>> out;
    Transaction read(*m_db, Transaction::Mode::Deferred);
    Statement s = m_db->prepare("SELECT c.path, d.id, d.data FROM documents d JOIN collections c ON c.pid = d.pid");
    while (s.step())
        out.append({s.text(0) + QLatin1Char('/') + s.text(1), decodeDocument(s.blob(2))});
    // The statement ends before the commit, because a SELECT still active would hold the read open
    // past it.
    s = Statement();
    read.commit();
    // Compares whole paths by character code, so a document need not be followed directly by its
    // subcollections: "a/b", "a/b-x", "a/b/c/d".
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// Goes through commitNow, so paths are checked, indexes and listeners follow, and one failure
// stores nothing. A document equal to the stored one keeps its version.
void LocalFirestore::importDocuments(const QList<std::pair<QString, ValueMap>>& documents)
{
    QList<Write> writes;
    writes.reserve(documents.size());
    for (const auto& [path, data] : documents)
        writes.append(Write{Write::Kind::Set, path, data, false});
    commitNow(writes);
}

// ---- indexes ---------------------------------------------------------------

// Between the two field paths of a composite index's name.
const QChar kCompositeSeparator(0x1F);

void LocalFirestore::refreshIndexDefs()
{
    // ensureIndex raises index_epoch with each new definition, so an equal epoch means the list is
    // current and a commit pays for one look-up. m_indexEpoch starts at -1, which makes the first
    // call load.
    const qint64 epoch = metaValue(*m_db, "index_epoch");
    if (epoch == m_indexEpoch)
        return;
    m_indexDefs.clear();
    Statement s = m_db->prepare("SELECT fid, cid, field, kind FROM index_fields");
    // "__name__" stands for the document id, not for a field inside the document.
    auto path = [](const QString& field) {
        return field == QLatin1String("__name__") ? FieldPath::documentId() : FieldPath::fromDotted(field);
    };
    while (s.step()) {
        const QString field = s.text(2);
        const int kind = int(s.int64(3));
        // The stored name of a kind 2 index holds two paths: "city", the separator and "age"
        // become path city and path2 age.
        if (kind == 2) {
            const qsizetype split = field.indexOf(kCompositeSeparator);
            m_indexDefs[s.text(1)].append(
                IndexDef{s.int64(0), field, path(field.left(split)), kind, path(field.mid(split + 1))});
        } else {
            m_indexDefs[s.text(1)].append(IndexDef{s.int64(0), field, path(field), kind});
        }
    }
    // Set after the loop, so a failure halfway leaves the old epoch and the next call loads again.
    m_indexEpoch = epoch;
}

// For kind 2, second must not be null; the other kinds ignore it. A new index reads and decodes
// all documents in collections with this id, so the first query needing it can be slow.
qint64 LocalFirestore::ensureIndex(const QString& cid, const FieldPath& field, int kind, const FieldPath* second)
{
    const QString name = kind == 2 ? field.toString() + kCompositeSeparator + second->toString() : field.toString();
    // 0 means not found; row ids that SQLite assigns to a new table start at 1.
    auto find = [&]() -> qint64 {
        for (const IndexDef& d : m_indexDefs.value(cid))
            if (d.field == name && d.kind == kind)
                return d.fid;
        return 0;
    };
    // Definitions are never dropped, so one already known needs no look at the database.
    if (qint64 fid = find())
        return fid;

    Transaction sql(*m_db);
    // Another client may have created the same index since the last look. Reloading and searching
    // again inside the SQL transaction avoids a second definition.
    refreshIndexDefs();
    if (qint64 fid = find()) {
        sql.commit();
        return fid;
    }
    Statement& ins = m_db->cached("INSERT INTO index_fields(cid, field, kind) VALUES (?, ?, ?)");
    ins.bind(1, cid).bind(2, name).bind(3, kind);
    ins.run();
    const IndexDef def{m_db->lastInsertRowId(), name, field, kind, kind == 2 ? *second : FieldPath()};

    // Index the documents already stored in collections of that id.
    Statement docs = m_db->prepare(
        "SELECT d.pid, d.id, d.data FROM documents d JOIN collections c ON c.pid = d.pid WHERE c.cid = ?");
    docs.bind(1, cid);
    Statement& entry = m_db->cached("INSERT OR IGNORE INTO index_entries(fid, pid, vkey, id) VALUES (?, ?, ?, ?)");
    while (docs.step()) {
        const qint64 pid = docs.int64(0);
        const QString id = docs.text(1);
        for (const QByteArray& key : indexKeys(def, decodeDocument(docs.blob(2)))) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            entry.reset();
            entry.bind(1, def.fid).bind(2, pid).bindBlob(3, key).bind(4, id);
            entry.run();
        }
    }
    docs = Statement();
    // Stored together with the entries, the new epoch makes other clients reload before their next
    // commit and so maintain this index too.
    const qint64 epoch = metaValue(*m_db, "index_epoch") + 1;
    setMetaValue(*m_db, "index_epoch", epoch);
    sql.commit();
    // Memory follows after the commit, so a failed build is not remembered and the next query
    // tries again. The list was refreshed in the same SQL transaction, so taking the new epoch
    // skips no other definition.
    m_indexDefs[cid].append(def);
    m_indexEpoch = epoch;
    return def.fid;
}

QList<QByteArray> LocalFirestore::indexKeys(const IndexDef& def, const ValueMap& data) const
{
    const Value* v = def.path.lookup(data);
    // A document without the field has no entry, so a read through this index does not find it. A
    // pair index needs both fields.
    if (!v)
        return {};
    if (def.kind == 0)
        return {indexKey(*v)};
    if (def.kind == 2) {
        // Encodings are prefix-free: the pair orders by the first value, then the second.
        const Value* v2 = def.path2.lookup(data);
        return v2 ? QList<QByteArray>{indexKey(*v) + indexKey(*v2)} : QList<QByteArray>{};
    }
    QList<QByteArray> keys;
    // A value that is not a list gives no keys here. Repeated elements are dropped by their
    // encoding: [1, 2, 1] gives two keys.
    if (v->isList())
        for (const Value& e : v->asList()) {
            QByteArray k = indexKey(e);
            if (!keys.contains(k))
                keys.append(std::move(k));
        }
    return keys;
}

// A null before means the document is new, a null after that it is deleted. cid picks the
// definitions, pid the collection whose entries change.
void LocalFirestore::updateIndexes(const QString& cid, qint64 pid, const QString& id, const ValueMap* before,
                                   const ValueMap* after)
{
    const auto defs = m_indexDefs.constFind(cid);
    if (defs == m_indexDefs.constEnd())
        return;
    // Only the difference is written: for a list index, going from [a, b] to [b, c] deletes the
    // entry for a, adds one for c and leaves b alone.
    for (const IndexDef& def : *defs) {
        const QList<QByteArray> oldKeys = before ? indexKeys(def, *before) : QList<QByteArray>{};
        const QList<QByteArray> newKeys = after ? indexKeys(def, *after) : QList<QByteArray>{};
        for (const QByteArray& k : oldKeys) {
            if (newKeys.contains(k))
                continue;
            Statement& s = m_db->cached("DELETE FROM index_entries WHERE fid = ? AND pid = ? AND vkey = ? AND id = ?");
            s.bind(1, def.fid).bind(2, pid).bindBlob(3, k).bind(4, id);
            s.run();
            // Counts taken earlier may include this entry. If the SQL transaction is rolled back
            // later, clearing them has cost no more than a new count.
            m_entryCounts.clear();
        }
        for (const QByteArray& k : newKeys) {
            if (oldKeys.contains(k))
                continue;
            Statement& s = m_db->cached("INSERT OR IGNORE INTO index_entries(fid, pid, vkey, id) VALUES (?, ?, ?, ?)");
            s.bind(1, def.fid).bind(2, pid).bindBlob(3, k).bind(4, id);
            s.run();
            m_entryCounts.clear();
        }
    }
}

// ---- listeners -------------------------------------------------------------

ListenerRegistration LocalFirestore::listenDocument(QString path, QObject* context, DocumentCallback onNext,
                                                    ErrorCallback onError)
{
    auto l = std::make_shared<Listener>();
    l->docPath = path;
    // A write to a sibling document makes this listener due as well; its signature, the document's
    // own version, then holds the callback back.
    l->watchedCollection = splitDocumentPath(path).first;
    l->onDocument = std::move(onNext);
    l->onError = std::move(onError);
    // The QPointer turns null when the object dies, so this flag is needed to tell a dead context
    // from none given.
    l->hasContext = context != nullptr;
    l->context = context;
    return addListener(std::move(l));
}

ListenerRegistration LocalFirestore::listenQuery(QuerySpec querySpec, QObject* context, QueryCallback onNext,
                                                 ErrorCallback onError)
{
    auto l = std::make_shared<Listener>();
    l->isQuery = true;
    // Must be copied before the next line moves querySpec away.
    l->watchedCollection = querySpec.collectionPath;
    l->querySpec = std::move(querySpec);
    l->onQuery = std::move(onNext);
    l->onError = std::move(onError);
    l->hasContext = context != nullptr;
    l->context = context;
    return addListener(std::move(l));
}

ListenerRegistration LocalFirestore::addListener(std::shared_ptr<Listener> l)
{
    const quint64 id = m_nextListenerId++;
    l->id = id;
    // The registration may outlive the client; with a weak pointer it neither keeps the client
    // alive nor reaches a dead one.
    std::weak_ptr<Firestore> weak = weak_from_this();
    auto remover = [weak, id] {
        if (auto self = weak.lock())
            static_cast<LocalFirestore*>(self.get())->removeListener(id);
    };
    // Destroying the context removes the listener, just as the registration does.
    if (l->context)
        l->contextConnection = QObject::connect(l->context, &QObject::destroyed, m_context.get(), remover);
    m_listeners.emplace(id, std::move(l));
    // For the first listener the present data version is the starting point, so earlier commits by
    // others do not count as news.
    if (!m_pollTimer.isActive()) {
        m_dataVersion = m_db->dataVersion();
        m_pollTimer.start();
    }
    // Must follow the emplace, since markDirty schedules nothing without listeners. No collection
    // is named: the listener is due because nothing has been delivered to it, and the others are
    // left alone.
    markDirty({}, false); // the new listener's first snapshot
    return ListenerRegistration(remover);
}

void LocalFirestore::removeListener(quint64 id)
{
    auto it = m_listeners.find(id);
    // Both the registration and the dying context may remove the same id; the second call finds
    // nothing.
    if (it == m_listeners.end())
        return;
    QObject::disconnect(it->second->contextConnection);
    m_listeners.erase(it);
    if (m_listeners.empty())
        m_pollTimer.stop();
}

void LocalFirestore::markDirty(const QSet<QString>& collections, bool all)
{
    // Noted before the early return, so changes made while a refresh is waiting join it.
    m_dirtyCollections.unite(collections);
    m_allDirty = m_allDirty || all;
    if (m_refreshScheduled || m_listeners.empty())
        return;
    m_refreshScheduled = true;
    std::weak_ptr<Firestore> weak = weak_from_this();
    // Runs from the event loop, so commitNow returns before its listeners are called, and several
    // commits in a row lead to one refresh.
    QTimer::singleShot(0, m_context.get(), [weak] {
        if (auto self = weak.lock())
            static_cast<LocalFirestore*>(self.get())->refreshListeners();
    });
}

void LocalFirestore::pollOtherWriters()
{
    // SQLite changes this number for commits by other connections, not for our own. It does not
    // tell which collections changed, so all listeners are checked.
    const qint64 v = m_db->dataVersion();
    if (v != m_dataVersion) {
        m_dataVersion = v;
        markDirty({}, true);
    }
}

void LocalFirestore::refreshListeners()
{
    auto self = shared_from_this(); // callbacks may drop the last outside reference
    // Cleared before any callback, so a commit made in one schedules a new refresh. The dirty
    // marks are taken out below for the same reason.
    m_refreshScheduled = false;
    const bool all = std::exchange(m_allDirty, false);
    const QSet<QString> dirty = std::exchange(m_dirtyCollections, {});
    m_dataVersion = m_db->dataVersion();

    // Callbacks may add or remove listeners, so the loop runs over its own list, whose shared
    // pointers keep a removed listener alive until its turn ends.
    std::vector<std::shared_ptr<Listener>> due;
    for (auto& [id, l] : m_listeners)
        if (!l->delivered || all || dirty.contains(l->watchedCollection))
            due.push_back(l);

    for (const auto& l : due) {
        if (!m_listeners.count(l->id))
            continue; // removed by an earlier callback
        if (l->hasContext && !l->context) {
            removeListener(l->id);
            continue;
        }
        try {
            QByteArray signature;
            if (l->isQuery) {
                const NormalizedQuery q = normalize(l->querySpec);
                QList<DocumentSnapshot> docs;
                for (Hit& h : execute(q)) {
                    // Ids a and b at versions 5 and 7 give a, 5, b, 7, with a zero byte after
                    // each. An edit, a new order, or a document entering or leaving changes the
                    // bytes, without comparing the data.
                    signature += h.id.toUtf8() + '\0' + QByteArray::number(h.version) + '\0';
                    docs.append(DocumentSnapshot(
                        DocumentReference(self, q.collectionPath + QLatin1Char('/') + h.id), true, std::move(h.data)));
                }
                if (l->delivered && signature == l->signature)
                    continue;
                // Recorded before the callback, so a refresh from an event loop run inside it does
                // not deliver the same result again.
                l->delivered = true;
                l->signature = signature;
                if (l->onQuery)
                    l->onQuery(QuerySnapshot(std::move(docs)));
            } else {
                const auto [collectionPath, id] = splitDocumentPath(l->docPath);
                ValueMap data;
                qint64 version = 0;
                bool exists = false;
                {
                    Transaction read(*m_db, Transaction::Mode::Deferred);
                    if (auto pid = collectionId(collectionPath))
                        exists = loadDocument(*pid, id, data, version);
                    read.commit();
                }
                // "-" equals no number, so a deletion and a later creation each count as a change.
                signature = exists ? QByteArray::number(version) : QByteArray("-");
                if (l->delivered && signature == l->signature)
                    continue;
                l->delivered = true;
                l->signature = signature;
                if (l->onDocument)
                    l->onDocument(DocumentSnapshot(DocumentReference(self, l->docPath), exists, std::move(data)));
            }
        } catch (const Error& e) {
            // A failed listener reports once and stops.
            ErrorCallback onError = l->onError;
            // Removed before the report, so the callback may add a new listener in its place.
            // Errors thrown by onQuery and onDocument end up here too, since they run inside the
            // try.
            removeListener(l->id);
            if (onError)
                onError(e);
            else
                velnor::logLine(QStringLiteral("Unhandled error: ") + e.text());
        }
    }
}

} // namespace cloud::local
