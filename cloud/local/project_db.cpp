/*
 * Opens the database of a local project and holds the SQL that builds its tables. Opening checks
 * the folder setting, creates the folder, opens the file and then runs the migrations, so a caller
 * gets a connection whose schema is in place. A script's position in kMigrations is the version it
 * starts from, so existing scripts must keep their places and a schema change goes in as a new
 * entry at the end.
 */
#include "cloud/local/project_db.h"

#include "cloud/core/error.h"

#include <QDir>

namespace cloud::local {
namespace {

// Each entry brings the schema from version i to i + 1.
const QList<const char*> kMigrations = {
    R"sql(
    CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
    INSERT INTO meta(key, value) VALUES ('commit_seq', 0), ('index_epoch', 0);

    -- Collections by path ("posts", "posts/p1/comments"); cid is the last segment.
    CREATE TABLE collections(
        pid INTEGER PRIMARY KEY,
        path TEXT NOT NULL UNIQUE,
        cid TEXT NOT NULL,
        doc_count INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX collections_by_cid ON collections(cid);

    -- Documents: data is the encoded field map; version is the sequence
    -- number of the commit that last wrote the document.
    CREATE TABLE documents(
        pid INTEGER NOT NULL,
        id TEXT NOT NULL,
        data BLOB NOT NULL,
        version INTEGER NOT NULL,
        PRIMARY KEY(pid, id)) WITHOUT ROWID;

    -- Field indexes, created when a query first needs one: kind 0 indexes
    -- the field's value, kind 1 each element of a list field.
    CREATE TABLE index_fields(
        fid INTEGER PRIMARY KEY,
        cid TEXT NOT NULL,
        field TEXT NOT NULL,
        kind INTEGER NOT NULL,
        UNIQUE(cid, field, kind));
    -- vkey is the order-preserving encoding of the value.
    CREATE TABLE index_entries(
        fid INTEGER NOT NULL,
        pid INTEGER NOT NULL,
        vkey BLOB NOT NULL,
        id TEXT NOT NULL,
        PRIMARY KEY(fid, pid, vkey, id)) WITHOUT ROWID;

    CREATE TABLE accounts(
        uid TEXT PRIMARY KEY,
        email TEXT NOT NULL,
        email_key TEXT NOT NULL UNIQUE,
        password_hash TEXT NOT NULL,
        created_at INTEGER NOT NULL);
    )sql",
};

} // namespace

QString projectDatabasePath(const QString& projectDir)
{
    return QDir(projectDir).filePath(QStringLiteral("project.db"));
}

std::unique_ptr<Database> openProjectDatabase(const QString& projectDir)
{
    // QDir takes an empty path as the current directory, so the database would land wherever the
    // program was started.
    if (projectDir.isEmpty())
        throw Error(QStringLiteral("core/invalid-settings"), QStringLiteral("No local project folder is set."));
    // SQLite creates the file but not its folder. mkpath also makes missing parents and succeeds
    // when the folder exists.
    if (!QDir().mkpath(projectDir))
        throw storeError(QStringLiteral("unavailable"),
                         QStringLiteral("Cannot create the local project folder %1").arg(projectDir));
    auto db = std::make_unique<Database>(projectDatabasePath(projectDir));
    // A new file goes from version 0 to 1 here.
    db->migrate(kMigrations);
    return db;
}

} // namespace cloud::local
