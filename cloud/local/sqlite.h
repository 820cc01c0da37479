#pragma once
// A thin wrapper over SQLite: one connection, prepared statements with bound
// parameters (values are never spliced into SQL text), and failures turned
// into cloud::Error with the code "unavailable" (busy) or "internal".
#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace cloud::local {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1.
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, qint64(value)); }
    Statement& bind(int index, const QString& text);
    Statement& bindBlob(int index, const QByteArray& blob);
    Statement& bindNull(int index);

    // Advances to the next row; false when done.
    bool step();
    // Runs to completion (for statements without rows).
    void run();
    void reset(); // ready to run again, bindings cleared

    qint64 int64(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    // The column's bytes without a copy: valid until the statement steps, resets or is destroyed.
    QByteArray blobView(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

class Database {
public:
    // Opens (creating) the file in WAL mode with a busy timeout.
    explicit Database(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    void exec(const char* sql);
    // A statement kept for reuse, found by its text (reset before it is returned).
    Statement& cached(const char* sql);
    Statement& cached(const QByteArray& sql); // for statements assembled from fixed fragments
    Statement prepare(const char* sql);

    qint64 lastInsertRowId() const;
    int changes() const;
    qint64 dataVersion(); // PRAGMA data_version: changes when another connection commits

    // Schema versions by PRAGMA user_version; each migration runs in its own
    // transaction and is rolled back as a whole if any statement fails.
    void migrate(const QList<const char*>& migrations);

    sqlite3* handle() const { return m_db; }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
    QHash<QByteArray, std::shared_ptr<Statement>> m_cache; // keyed by the statement's text
};

// BEGIN ... COMMIT, rolled back when destroyed without commit().
class Transaction {
public:
    enum class Mode { Deferred, Immediate };
    explicit Transaction(Database& db, Mode mode = Mode::Immediate);
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_open = true;
};

[[noreturn]] void throwSqlError(sqlite3* db, int rc, const char* context);

} // namespace cloud::local
