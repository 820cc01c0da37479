// Benchmark of the local document store against bare SQLite doing the same
// work in the same run:
//   - the first page of 15 posts of one edition, newest first;
//   - the page after a cursor (the last post of an earlier page);
//   - writing one document;
//   - a transaction that reads a post and raises its view count.
// The bare SQLite side has one table with a composite index made for exactly
// this query, so it shows the floor the store's generic indexes compete with.
//
//   store_bench [--docs 10000,100000] [--reps 200] [--keep DIR]
#include "cloud/core/wait.h"
#include "cloud/firestore/local/doc_codec.h"
#include "cloud/firestore/local/local_firestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

namespace {

using Clock = std::chrono::steady_clock;

struct Stats {
    double median = 0, mean = 0;
};

// Takes its own copy because it sorts. The list must not be empty, as the mean divides by its
// size; main keeps reps at 1 or more. With 200 values the median is index 100, the upper of the
// two middle ones.
Stats summarize(std::vector<double> us)
{
    Stats s;
    for (double v : us)
        s.mean += v;
    s.mean /= double(us.size());
    std::sort(us.begin(), us.end());
    s.median = us[us.size() / 2];
    return s;
}

double elapsedUs(const std::function<void(int)>& op, int i)
{
    const auto t0 = Clock::now();
    op(i);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The two sides run in alternate blocks of runs, so that a change in the
// machine's load during the measurement weighs on both alike, while each side
// still runs warm (its own statements, pages and freed memory at hand) as it
// does when it runs alone.
std::pair<Stats, Stats> measure(int reps, const std::function<void(int)>& store, const std::function<void(int)>& bare)
{
    constexpr int kBlock = 20;
    std::vector<double> a, b;
    a.reserve(size_t(reps));
    b.reserve(size_t(reps));
    for (int start = 0; start < reps; start += kBlock) {
        // The last block may be short: 50 runs make blocks of 20, 20 and 10, and both sides get
        // the same indexes.
        const int end = std::min(reps, start + kBlock);
        for (int i = start; i < end; ++i)
            a.push_back(elapsedUs(store, i));
        for (int i = start; i < end; ++i)
            b.push_back(elapsedUs(bare, i));
    }
    return {summarize(std::move(a)), summarize(std::move(b))};
}

// A third of the posts on average fall to "DZ", the edition the feed reads: about 3333 of 10000.
const char* kCountries[] = {"DZ", "MA", "FR"};

ValueMap makePost(QRandomGenerator& rng, int i)
{
    // Zero-padded to seven digits, so ids sort as text in the order of their numbers.
    const QString id = QStringLiteral("post-%1").arg(i, 7, 10, QLatin1Char('0'));
    ValueList likes;
    for (int k = 0; k < int(rng.bounded(4)); ++k)
        likes.append(QStringLiteral("user%1").arg(rng.bounded(2000)));
    // Dates are whole microseconds, so Bare loses nothing when it stores them with toMicros.
    return {
        {"description", QStringLiteral("Post number %1 with a few words of text about a lesson").arg(i)},
        {"uid", QStringLiteral("user%1").arg(rng.bounded(2000))},
        {"likes", likes},
        {"save", ValueList{}},
        {"username", "someone"},
        {"postId", id},
        {"datePublished", cloud::Timestamp{1690000000 + qint64(rng.bounded(30000000)), qint32(rng.bounded(1000000)) * 1000}},
        {"photosUrl", QStringList{QStringLiteral("https://cdn.example.net/posts/%1.jpg").arg(i)}},
        {"pdfsUrl", ValueList{}},
        {"material", "math"},
        {"type", "student"},
        {"reported", false},
        {"ads", false},
        {"seen", 0},
        {"country", kCountries[rng.bounded(3)]},
        {"year", 12},
        {"viewsUids", ValueList{}},
        {"spec", "science"},
        {"numComment", 0},
        {"profileImage", "https://cdn.example.net/profile.jpg"},
        {"materialTeacher", ""},
    };
}

// ---- bare SQLite -----------------------------------------------------------

class Bare {
public:
    explicit Bare(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        // In WAL mode with NORMAL, a commit does not wait for the disk to sync; syncing is left to
        // checkpoints.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("CREATE TABLE posts(id TEXT PRIMARY KEY, country TEXT, date_published INTEGER, data BLOB)");
        // With country fixed, entries lie in the order the queries ask for, so SQLite reads 15 of
        // them and stops, with no sort.
        exec("CREATE INDEX posts_feed ON posts(country, date_published DESC, id DESC)");
        // Prepared once, after the table exists, as preparing looks up its columns. OR REPLACE
        // lets a repeated id overwrite the row.
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO posts(id, country, date_published, data) VALUES (?, ?, ?, ?)", -1,
                           &m_insert, nullptr);
        sqlite3_prepare_v2(m_db,
                           "SELECT id, data FROM posts WHERE country = ? ORDER BY date_published DESC, id DESC LIMIT 15",
                           -1, &m_first, nullptr);
        // The pair compares by date first and by id on equal dates. After the cursor (100, b), the
        // rows (100, a) and (99, z) pass while (100, b) and (100, c) do not.
        sqlite3_prepare_v2(m_db,
                           "SELECT id, data FROM posts WHERE country = ? AND (date_published, id) < (?, ?) "
                           "ORDER BY date_published DESC, id DESC LIMIT 15",
                           -1, &m_after, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT data FROM posts WHERE id = ?", -1, &m_read, nullptr);
        sqlite3_prepare_v2(m_db, "UPDATE posts SET data = ? WHERE id = ?", -1, &m_update, nullptr);
    }
    ~Bare()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has any.
        for (sqlite3_stmt* s : {m_insert, m_first, m_after, m_read, m_update})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    void insert(const QString& id, const ValueMap& doc)
    {
        const QByteArray idUtf8 = id.toUtf8();
        const QByteArray country = doc.value("country").asText().toUtf8();
        const QByteArray data = cloud::local::encodeDocument(doc);
        // SQLITE_TRANSIENT makes SQLite copy the bytes; the binding outlives these local arrays.
        sqlite3_bind_text(m_insert, 1, idUtf8.constData(), int(idUtf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insert, 2, country.constData(), int(country.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_insert, 3, doc.value("datePublished").asTimestamp().toMicros());
        sqlite3_bind_blob(m_insert, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        // Commits by itself unless the caller has opened a transaction, as run does for the fill
        // but not for the timed writes.
        sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
    }

    // A page: the documents with their ids, decoded as the store decodes what
    // it returns, and handed to the caller as the store hands its snapshot.
    using Page = std::vector<std::pair<QByteArray, ValueMap>>;

    Page page(const char* country, const std::optional<std::pair<qint64, QByteArray>>& after)
    {
        sqlite3_stmt* s = after ? m_after : m_first;
        // SQLITE_STATIC keeps the bare pointer, so country must outlive the binding; the callers
        // pass string literals.
        sqlite3_bind_text(s, 1, country, -1, SQLITE_STATIC);
        if (after) {
            sqlite3_bind_int64(s, 2, after->first);
            sqlite3_bind_text(s, 3, after->second.constData(), int(after->second.size()), SQLITE_TRANSIENT);
        }
        Page out;
        out.reserve(15);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QByteArray id(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
            // fromRawData wraps SQLite's buffer without a copy. The buffer lasts until the next
            // step, so the decoded document must not point into it.
            out.emplace_back(std::move(id), cloud::local::decodeDocument(QByteArray::fromRawData(
                                                static_cast<const char*>(sqlite3_column_blob(s, 1)), sqlite3_column_bytes(s, 1))));
        }
        // Ends the read and makes the statement ready for new bindings, which SQLite refuses on
        // one still running.
        sqlite3_reset(s);
        return out;
    }

    // The (date, id) of a page's last document, for the next cursor.
    static std::pair<qint64, QByteArray> cursorOf(const Page& page)
    {
        // The page must not be empty. The date is turned into microseconds just as insert does, so
        // it compares equal to the stored column.
        return {page.back().second.value("datePublished").asTimestamp().toMicros(), page.back().first};
    }

    void bumpSeen(const QByteArray& id)
    {
        // Takes the write lock before the read, so no other connection can change the post between
        // read and update.
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_text(m_read, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        QByteArray data;
        if (sqlite3_step(m_read) == SQLITE_ROW)
            data = QByteArray(static_cast<const char*>(sqlite3_column_blob(m_read, 0)), sqlite3_column_bytes(m_read, 0));
        sqlite3_reset(m_read);
        ValueMap doc = cloud::local::decodeDocument(data);
        // The count lives inside the encoded document, so raising it means decoding and encoding
        // the whole document.
        doc.insert("seen", doc.value("seen").asInt() + 1);
        const QByteArray out = cloud::local::encodeDocument(doc);
        sqlite3_bind_blob(m_update, 1, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_update, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_step(m_update);
        sqlite3_reset(m_update);
        exec("COMMIT");
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr, *m_first = nullptr, *m_after = nullptr, *m_read = nullptr, *m_update = nullptr;
};

void row(const char* what, int docs, const Stats& store, const Stats& bare)
{
    // The ratio is store over bare, from the medians: 90 against 60 prints 1.5x. A bare median of
    // 0 prints 0.0x instead of dividing.
    std::printf("%-28s %8d %12.1f %12.1f %12.1f %12.1f %8.1fx\n", what, docs, store.median, store.mean, bare.median,
                bare.mean, bare.median > 0 ? store.median / bare.median : 0.0);
}

void run(int docs, int reps, const QString& dir)
{
    QRandomGenerator rng(42);
    auto store = cloud::local::LocalFirestore::open(QDir(dir).filePath("store"));
    Bare bare(QDir(dir).filePath("bare.db"));
    const auto posts = store->collection("posts");
    const auto feed = posts.where("country", "==", "DZ").orderBy("datePublished", true).limit(15);
    cloud::blockingWait(feed.get()); // the indexes the feed needs exist before the data arrives

    const auto fillStart = Clock::now();
    auto batch = store->batch();
    // One transaction for the whole fill; otherwise SQLite would commit each insert on its own.
    bare.exec("BEGIN");
    for (int i = 0; i < docs; ++i) {
        const ValueMap doc = makePost(rng, i);
        const QString id = doc.value("postId").asText();
        batch.set(posts.doc(id), doc);
        bare.insert(id, doc);
        // 2500 documents are committed in batches of 1000, 1000 and 500; the second test catches
        // the rest.
        if ((i + 1) % 1000 == 0 || i + 1 == docs) {
            cloud::blockingWait(batch.commit());
            batch = store->batch();
        }
    }
    // Must come before the timings: a transaction left open would make BEGIN IMMEDIATE in bumpSeen
    // fail.
    bare.exec("COMMIT");
    const double fillSeconds = std::chrono::duration<double>(Clock::now() - fillStart).count();

    // A cursor up to ten pages deep, from each side.
    cloud::QuerySnapshot page = cloud::blockingWait(feed.get());
    std::pair<qint64, QByteArray> bareLast = Bare::cursorOf(bare.page("DZ", std::nullopt));
    // Nine steps from the first page lead to the tenth, whose last post is the 150th. Both cursors
    // move together.
    for (int p = 0; p < 9; ++p) {
        cloud::QuerySnapshot next = cloud::blockingWait(feed.startAfter(page.docs().back()).get());
        // A short page ends the walk before either cursor moves, so both stay on the last full
        // page.
        if (next.size() < 15)
            break;
        page = next;
        bareLast = Bare::cursorOf(bare.page("DZ", bareLast));
    }
    const cloud::DocumentSnapshot cursor = page.docs().back();
    // Built once here, so the timed run covers the query and not the making of the cursor.
    const auto afterCursor = feed.startAfter(cursor);
    if (cursor.id().toUtf8() != bareLast.second)
        std::fprintf(stderr, "warning: the two sides disagree on the cursor\n");
    {
        // Both sides read the same documents in the same order.
        QList<QByteArray> storeIds, bareIds;
        const cloud::QuerySnapshot storePage = cloud::blockingWait(afterCursor.get());
        for (const cloud::DocumentSnapshot& d : storePage.docs())
            storeIds << d.id().toUtf8();
        const Bare::Page barePage = bare.page("DZ", bareLast);
        for (const auto& [id, doc] : barePage)
            bareIds << id;
        if (storeIds != bareIds || storeIds.size() != 15)
            std::fprintf(stderr, "warning: the two sides disagree on the page after the cursor\n");
    }

    // A page that is not full stops the program, so no timing comes from a query that found less
    // than it should.
    const auto [firstStore, firstBare] = measure(
        reps,
        [&](int) {
            if (cloud::blockingWait(feed.get()).size() != 15)
                std::abort();
        },
        [&](int) {
            if (bare.page("DZ", std::nullopt).size() != 15)
                std::abort();
        });
    const auto [afterStore, afterBare] = measure(
        reps, [&](int) { cloud::blockingWait(afterCursor.get()); },
        [&](int) { bare.page("DZ", bareLast); });

    // Each side writes its own new documents: the store the even ones, bare SQLite the odd ones.
    QRandomGenerator writes(7);
    const auto [writeStore, writeBare] = measure(
        reps,
        [&](int i) {
            // With 10000 documents the store writes 10000, 10002 and so on, bare SQLite 10001,
            // 10003. Making the post is inside the timing on both sides.
            const ValueMap doc = makePost(writes, docs + 2 * i);
            cloud::blockingWait(posts.doc(doc.value("postId").asText()).set(doc));
        },
        [&](int i) {
            const ValueMap doc = makePost(writes, docs + 2 * i + 1);
            bare.insert(doc.value("postId").asText(), doc);
        });

    // The same post is raised on each run, so its count climbs by one per run on either side. It
    // exists from two documents up.
    const auto target = posts.doc("post-0000001");
    const auto [txnStore, txnBare] = measure(
        reps,
        [&](int) {
            // A coroutine lambda keeps its captures in the lambda object and not in the
            // coroutine's frame, so that object must live until the transaction is done.
            auto bump = [target](cloud::Transaction t) -> QCoro::Task<> {
                const auto snap = co_await t.get(target);
                t.update(target, {{QStringLiteral("seen"), snap.get(QStringLiteral("seen")).asInt() + 1}});
            };
            cloud::blockingWait(store->runTransaction(bump));
        },
        [&](int) { bare.bumpSeen("post-0000001"); });

    std::printf("\n%d documents (filled in %.1f s, both sides)\n", docs, fillSeconds);
    std::printf("%-28s %8s %12s %12s %12s %12s %9s\n", "operation (microseconds)", "docs", "store med", "store mean",
                "sqlite med", "sqlite mean", "ratio");
    row("first page of 15", docs, firstStore, firstBare);
    row("page after a cursor", docs, afterStore, afterBare);
    row("write one document", docs, writeStore, writeBare);
    row("transaction (read+update)", docs, txnStore, txnBare);
    std::printf("ratio of a page of 15 after a cursor, store to bare SQLite (medians): %.2f (target: at most 2)\n",
                afterBare.median > 0 ? afterStore.median / afterBare.median : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{10000, 100000};
    int reps = 200;
    QString keep;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--docs")) {
            sizes.clear();
            for (const QString& s : args[i + 1].split(QLatin1Char(',')))
                sizes << s.toInt();
        } else if (args[i] == QLatin1String("--reps")) {
            reps = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--keep")) {
            keep = args[i + 1];
        }
    }
    for (int docs : sizes) {
        // One temporary folder per size, removed at the end of the loop body, when run has already
        // returned.
        QTemporaryDir tmp;
        // With --keep, 10000 documents go into the subfolder 10000, so sizes do not mix.
        const QString dir = keep.isEmpty() ? tmp.path() : QDir(keep).filePath(QString::number(docs));
        QDir().mkpath(dir);
        run(docs, std::max(reps, 1), dir);
    }
    return 0;
}
