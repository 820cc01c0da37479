/*
 * Wraps one SQLite connection with its statements and transactions, and throws when opening,
 * preparing or running SQL fails. A caller gets a statement from prepare, which it owns, or from
 * cached, which the Database keeps; it then binds, steps, reads columns and resets. Transaction
 * sends BEGIN and COMMIT through the same cache. The connection is opened without SQLite's own
 * mutex, so two threads must not use one Database at the same time.
 */
#include "cloud/local/sqlite.h"

#include "cloud/core/error.h"

#include <sqlite3.h>

#include <cstring>

namespace cloud::local {

void throwSqlError(sqlite3* db, int rc, const char* context)
{
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // rc may be an extended code, whose low byte is the primary one: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff gives 5, SQLITE_BUSY.
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw storeError(QStringLiteral("unavailable"),
                         QStringLiteral("The local project is busy (%1). Please try again.").arg(detail));
    throw storeError(QStringLiteral("internal"),
                     QStringLiteral("Local project database failure while %1: %2").arg(QLatin1String(context), detail));
}

// ---- Statement -------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // The source gives up the handle, so its destructor does not finalize it a second time.
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Without this test a self-assignment would finalize the statement and then keep the dead
    // handle.
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone when bind returns. The
    // length counts bytes, not characters: "é" is 2.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& blob)
{
    // An empty blob must still be a blob, not null.
    sqlite3_bind_blob(m_stmt, index, blob.isEmpty() ? "" : blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int err = rc;
    // Ends the failed run so that the statement can be used again. The reset reports the step's
    // error once more, so its message is still there for throwSqlError.
    sqlite3_reset(m_stmt);
    throwSqlError(m_db, err, "reading or writing");
}

void Statement::run()
{
    // Rows are skipped if there are any. The reset then ends the statement, so it holds no read
    // lock.
    while (step()) {
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter left unbound next time
    // null instead of the old value.
    sqlite3_clear_bindings(m_stmt);
}

// Columns count from 0, unlike parameters. NULL reads as 0, so use isNull where the two differ.
qint64 Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

QString Statement::text(int column) const
{
    // The text is fetched before its size because this call may convert the value, and the size
    // must be that of the converted bytes.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blob(int column) const
{
    const void* p = sqlite3_column_blob(m_stmt, column);
    return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blobView(int column) const
{
    const void* p = sqlite3_column_blob(m_stmt, column);
    // Copies of the returned QByteArray share this pointer, so passing one on does not make the
    // bytes live longer.
    return QByteArray::fromRawData(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

// ---- Database --------------------------------------------------------------

Database::Database(const QString& path) : m_path(path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        // A failed open can still leave a handle to close, and the destructor does not run when
        // the constructor throws.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw storeError(QStringLiteral("unavailable"),
                         QStringLiteral("Cannot open the local project database %1: %2").arg(path, detail));
    }
    // Waits up to 10 seconds for another connection's lock. Set first, because the switch to WAL
    // can need a lock too.
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
}

Database::~Database()
{
    // Cached statements are finalized first, since sqlite3_close refuses while one is left.
    // Statements from prepare must be gone by then as well.
    m_cache.clear();
    if (m_db)
        sqlite3_close(m_db);
}

void Database::exec(const char* sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        throwSqlError(m_db, rc, "running a statement");
}

Statement Database::prepare(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    // Compiles only the first statement of the text; scripts with several go through exec.
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqlError(m_db, rc, "preparing a statement");
    return Statement(m_db, stmt);
}

Statement& Database::cached(const char* sql)
{
    // Looked up by the text it points to (no copy); two texts that happen to
    // sit at one address in turn never share a statement.
    return cached(QByteArray::fromRawData(sql, qsizetype(std::strlen(sql))));
}

// The same text gives the same object, and asking again resets it, so a loop over its rows must
// not request that text inside.
Statement& Database::cached(const QByteArray& sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        const QByteArray key(sql.constData(), sql.size()); // a deep copy: the caller's buffer may go
        // Held by pointer so that references already handed out stay valid when the hash grows.
        it = m_cache.insert(key, std::make_shared<Statement>(prepare(key.constData())));
    }
    Statement& s = **it;
    s.reset();
    return s;
}

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
int Database::changes() const { return sqlite3_changes(m_db); }

qint64 Database::dataVersion()
{
    Statement& s = cached("PRAGMA data_version");
    const qint64 v = s.step() ? s.int64(0) : 0;
    s.reset();
    return v;
}

void Database::migrate(const QList<const char*>& migrations)
{
    for (;;) {
        // The version is read under the write lock, so of two processes opening the file at once
        // the second waits and then sees the raised version.
        Transaction txn(*this);
        Statement s = prepare("PRAGMA user_version");
        const int version = s.step() ? int(s.int64(0)) : 0;
        s = Statement();
        // Leaves without a commit, which only rolls back an empty transaction. A file with a
        // higher version than the list knows is left as it is.
        if (version >= migrations.size())
            return;
        exec(migrations[version]);
        exec(QStringLiteral("PRAGMA user_version=%1").arg(version + 1).toUtf8().constData());
        txn.commit();
    }
}

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(Database& db, Mode mode) : m_db(db)
{
    // Prepared once: a store read opens and commits one of these every time.
    m_db.cached(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

Transaction::~Transaction()
{
    // The result is ignored because a destructor must not throw, and SQLite may already have
    // rolled back after an error.
    if (m_open)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_db.cached("COMMIT").run();
    // Reached only when COMMIT succeeded; if it throws, the destructor still rolls back.
    m_open = false;
}

} // namespace cloud::local
