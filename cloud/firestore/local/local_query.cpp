// Query execution for the local store. Every document that a plan yields is
// checked against the query in full (filters, order fields, cursors), so a
// plan only decides which rows are read and in what order:
//  - by candidates: the documents named by an equality filter on the id, or
//    found through the index of the most selective equality-like filter,
//    sorted in memory;
//  - by the index of the first order field, read in order (groups of equal
//    values sorted by the further orders), with the equality filters checked
//    in the index and ranges and cursors narrowing the read; it stops as soon
//    as the limit is reached. With an equality on another field, the index of
//    that pair (its value, then the order field's) is read instead, so only
//    the documents of that value are stepped over;
//  - by document id (no explicit order), the same way over the documents.
#include "cloud/firestore/local/local_firestore.h"

#include "cloud/firestore/local/doc_codec.h"
#include "cloud/firestore/local/index_key.h"
#include "cloud/local/sqlite.h"

#include <algorithm>
#include <cmath>

namespace cloud::local {
namespace {

// Below this many candidates an equality filter drives the query.
constexpr qint64 kCandidateCap = 1000;
// Reading a candidate (load and decode) costs about ten times as much as
// stepping over an index row and checking the equality filters there.
constexpr double kCandidateCostRatio = 10.0;

bool isEqualityLike(FilterOp op)
{
    return op == FilterOp::Equal || op == FilterOp::ArrayContains || op == FilterOp::In
        || op == FilterOp::ArrayContainsAny;
}

int indexKind(FilterOp op) { return op == FilterOp::ArrayContains || op == FilterOp::ArrayContainsAny ? 1 : 0; }

ValueList operands(const Filter& f)
{
    return f.op == FilterOp::In || f.op == FilterOp::ArrayContainsAny ? f.value.asList() : ValueList{f.value};
}

struct IndexedFilter {
    const Filter* filter;
    qint64 fid;
};

// An SQL text made of fixed fragments plus the values to bind, in order.
struct SqlBuilder {
    QByteArray sql;
    QList<std::variant<qint64, QString, QByteArray>> params;

    SqlBuilder& add(const char* fragment)
    {
        sql += fragment;
        return *this;
    }
    SqlBuilder& bind(qint64 v)
    {
        params.append(v);
        return *this;
    }
    SqlBuilder& bind(const QString& v)
    {
        params.append(v);
        return *this;
    }
    SqlBuilder& bindBlob(const QByteArray& v)
    {
        params.append(v);
        return *this;
    }
    Statement& prepare(Database& db) const
    {
        Statement& s = db.cached(sql);
        for (qsizetype i = 0; i < params.size(); ++i) {
            const auto& p = params[i];
            if (std::holds_alternative<qint64>(p))
                s.bind(int(i + 1), std::get<qint64>(p));
            else if (std::holds_alternative<QString>(p))
                s.bind(int(i + 1), std::get<QString>(p));
            else
                s.bindBlob(int(i + 1), std::get<QByteArray>(p));
        }
        return s;
    }
};

// "AND EXISTS (...)" clauses that check equality filters in their indexes
// for the document row aliased `row` (columns pid and id).
void addIndexChecks(SqlBuilder& b, const QList<IndexedFilter>& filters)
{
    for (const IndexedFilter& f : filters) {
        const ValueList values = operands(*f.filter);
        b.add(" AND EXISTS (SELECT 1 FROM index_entries x WHERE x.fid = ?").bind(f.fid);
        b.add(" AND x.pid = row.pid AND x.id = row.id AND x.vkey IN (");
        for (qsizetype i = 0; i < values.size(); ++i) {
            b.add(i ? ", ?" : "?");
            b.bindBlob(indexKey(values[i]));
        }
        b.add("))");
    }
}

} // namespace

// How many documents hold `key` in index `fid`, counted up to `cap`. Only the
// choice of plan depends on it: every document a plan yields is checked in full.
qint64 LocalFirestore::entryCount(qint64 fid, qint64 pid, const QByteArray& key, qint64 cap)
{
    QByteArray id = QByteArray::number(fid) + ' ' + QByteArray::number(pid) + ' ' + key;
    if (auto it = m_entryCounts.constFind(id); it != m_entryCounts.constEnd()) {
        // Exact below the cap it was counted with; at least that cap otherwise.
        if (it->count < it->cap || cap <= it->cap)
            return std::min(it->count, cap);
    }
    Statement& s = m_db->cached(
        "SELECT count(*) FROM (SELECT 1 FROM index_entries WHERE fid = ? AND pid = ? AND vkey = ? LIMIT ?)");
    s.bind(1, fid).bind(2, pid).bindBlob(3, key).bind(4, cap);
    const qint64 n = s.step() ? s.int64(0) : 0;
    s.reset();
    if (m_entryCounts.size() >= 4096)
        m_entryCounts.clear(); // a bound on memory; the counts are only hints
    m_entryCounts.insert(std::move(id), EntryCount{n, cap});
    return n;
}

QList<LocalFirestore::Hit> LocalFirestore::execute(const NormalizedQuery& q)
{
    const QString cid = q.collectionPath.mid(q.collectionPath.lastIndexOf(QLatin1Char('/')) + 1);
    const bool hasOrderField = q.explicitOrderCount() > 0 && !q.orders.front().field.isDocumentId();

    // Indexes this query reads (created on first use, outside the read transaction).
    QList<IndexedFilter> equalities;
    const Filter* idFilter = nullptr;
    for (const Filter& f : q.filters) {
        if (!isEqualityLike(f.op))
            continue;
        if (f.field.isDocumentId()) {
            if (f.op == FilterOp::Equal || f.op == FilterOp::In)
                idFilter = &f;
            continue;
        }
        equalities.append({&f, ensureIndex(cid, f.field, indexKind(f.op))});
    }
    const qint64 orderFid = hasOrderField ? ensureIndex(cid, q.orders.front().field, 0) : 0;
    // An equality on another field with the order: the pair's own index reads
    // just the documents of that value, in order.
    const IndexedFilter* pairFilter = nullptr;
    qint64 pairFid = 0;
    if (hasOrderField) {
        for (const IndexedFilter& f : equalities) {
            if (f.filter->op == FilterOp::Equal && f.filter->field != q.orders.front().field) {
                pairFilter = &f;
                pairFid = ensureIndex(cid, f.filter->field, 2, &q.orders.front().field);
                break;
            }
        }
    }

    Transaction read(*m_db, Transaction::Mode::Deferred);
    QList<Hit> hits;
    // A collection keeps its number once it has one (collections are never
    // removed), and only committed rows are read here: a number found once
    // holds for good.
    qint64 pid = m_collectionIds.value(q.collectionPath);
    if (!pid) {
        Statement& s = m_db->cached("SELECT pid FROM collections WHERE path = ?");
        s.bind(1, q.collectionPath);
        if (s.step())
            pid = s.int64(0);
        s.reset();
        if (!pid) {
            read.commit();
            return hits;
        }
        if (m_collectionIds.size() >= 4096)
            m_collectionIds.clear(); // a bound on memory
        m_collectionIds.insert(q.collectionPath, pid);
    }

    auto accept = [&](Hit&& h) {
        if (matches(q, h.id, h.data) && afterStart(q, h.id, h.data) && beforeEnd(q, h.id, h.data))
            hits.append(std::move(h));
    };

    // ---- choose the plan ----
    const IndexedFilter* driver = nullptr;
    // A pair index for the only equality reads just its documents, in order:
    // no set of candidates beats it.
    if (!idFilter && !(pairFilter && equalities.size() == 1) && !equalities.isEmpty()) {
        // Entry counts stay valid until another connection commits (this
        // connection's own index changes clear them as they happen).
        if (const qint64 version = m_db->dataVersion(); version != m_entryCountsVersion) {
            m_entryCounts.clear();
            m_entryCountsVersion = version;
        }
        // With an order and a limit, the ordered read steps over about
        // limit * docCount / c index rows when c documents match; reading the c
        // candidates instead pays off only below the balance point of the two.
        qint64 cap = kCandidateCap;
        if (hasOrderField && q.limit) {
            Statement& s = m_db->cached("SELECT doc_count FROM collections WHERE pid = ?");
            s.bind(1, pid);
            const qint64 docCount = s.step() ? s.int64(0) : 0;
            s.reset();
            cap = std::min<qint64>(cap, qint64(std::sqrt(double(*q.limit) * double(docCount) / kCandidateCostRatio)) + 1);
        }
        qint64 driverCount = cap;
        for (const IndexedFilter& f : equalities) {
            qint64 n = 0;
            for (const Value& v : operands(*f.filter)) {
                n += entryCount(f.fid, pid, indexKey(v), cap);
                if (n >= driverCount)
                    break;
            }
            if (n < driverCount) {
                driverCount = n;
                driver = &f;
            }
        }
    }

    if (idFilter || driver) {
        // ---- candidates, sorted in memory ----
        auto load = [&](const QString& id) {
            Hit h{id, {}, 0};
            if (loadDocument(pid, id, h.data, h.version))
                accept(std::move(h));
        };
        if (idFilter) {
            QSet<QString> seen;
            for (const Value& v : operands(*idFilter))
                if (v.isText() && !seen.contains(v.asText())) {
                    seen.insert(v.asText());
                    load(v.asText());
                }
        } else {
            QSet<QString> seen;
            QStringList ids;
            for (const Value& v : operands(*driver->filter)) {
                Statement& s = m_db->cached("SELECT id FROM index_entries WHERE fid = ? AND pid = ? AND vkey = ?");
                s.bind(1, driver->fid).bind(2, pid).bindBlob(3, indexKey(v));
                while (s.step()) {
                    const QString id = s.text(0);
                    if (!seen.contains(id)) {
                        seen.insert(id);
                        ids.append(id);
                    }
                }
                s.reset();
            }
            for (const QString& id : ids)
                load(id);
        }
        std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
            return compareDocuments(q, a.id, a.data, b.id, b.data) < 0;
        });
        if (q.limit && hits.size() > *q.limit)
            hits.resize(*q.limit);
        read.commit();
        return hits;
    }

    // ---- ordered read ----
    const Order& first = q.orders.front();
    const bool desc = first.descending;
    // The document id's own direction: the query may order it against the first order.
    const bool idDesc = q.orders.back().descending;
    SqlBuilder b;
    if (hasOrderField) {
        // Keys of the pair index start with the equality's value; every bound
        // below gets that prefix.
        const QByteArray prefix = pairFilter ? indexKey(pairFilter->filter->value) : QByteArray();
        auto key = [&prefix](const QByteArray& k) { return prefix + k; };
        b.add("SELECT row.id, d.data, d.version, row.vkey FROM index_entries row "
              "JOIN documents d ON d.pid = row.pid AND d.id = row.id "
              "WHERE row.fid = ? AND row.pid = ?")
            .bind(pairFilter ? pairFid : orderFid)
            .bind(pid);
        // The exact start cursor below bounds one side by itself, and SQLite
        // narrows the read by only one bound per side: the prefix's bound on
        // that side would make it step from the prefix's edge to the cursor.
        const bool exactStart = q.start && q.explicitOrderCount() == 1 && q.start->values.size() == 2
            && q.start->values[1].isText();
        if (pairFilter && !(exactStart && !desc))
            b.add(" AND row.vkey > ?").bindBlob(prefix);
        if (pairFilter && !(exactStart && desc)) // no kind's first byte is 0xFF
            b.add(" AND row.vkey < ?").bindBlob(prefix + QByteArray(1, '\xFF'));
        // Ranges of inequality filters on the order field.
        for (const Filter& f : q.filters) {
            if (f.field != first.field)
                continue;
            switch (f.op) {
            case FilterOp::Greater:
            case FilterOp::GreaterOrEqual:
                b.add(f.op == FilterOp::Greater ? " AND row.vkey > ?" : " AND row.vkey >= ?")
                    .bindBlob(key(indexKey(f.value)));
                b.add(" AND row.vkey < ?").bindBlob(key(kindEnd(f.value)));
                break;
            case FilterOp::Less:
            case FilterOp::LessOrEqual:
                b.add(f.op == FilterOp::Less ? " AND row.vkey < ?" : " AND row.vkey <= ?")
                    .bindBlob(key(indexKey(f.value)));
                b.add(" AND row.vkey >= ?").bindBlob(key(kindStart(f.value)));
                break;
            default: break;
            }
        }
        // The start cursor: exact when it gives the value and the id of a
        // one-order query, otherwise loose on the first value.
        if (q.start && !q.start->values.isEmpty()) {
            const QByteArray startKey = key(indexKey(q.start->values.front()));
            if (exactStart && idDesc == desc) {
                const char* op = desc ? (q.start->inclusive ? " AND (row.vkey, row.id) <= (?, ?)"
                                                            : " AND (row.vkey, row.id) < (?, ?)")
                                      : (q.start->inclusive ? " AND (row.vkey, row.id) >= (?, ?)"
                                                            : " AND (row.vkey, row.id) > (?, ?)");
                b.add(op).bindBlob(startKey).bind(q.start->values[1].asText());
            } else if (exactStart) {
                // The id runs against the value's direction: past the value, or
                // at it and past the id, each in its own direction.
                b.add(desc ? " AND (row.vkey < ? OR (row.vkey = ? AND row.id " : " AND (row.vkey > ? OR (row.vkey = ? AND row.id ")
                    .bindBlob(startKey)
                    .bindBlob(startKey);
                b.add(idDesc ? (q.start->inclusive ? "<= ?))" : "< ?))") : (q.start->inclusive ? ">= ?))" : "> ?))"))
                    .bind(q.start->values[1].asText());
            } else {
                b.add(desc ? " AND row.vkey <= ?" : " AND row.vkey >= ?").bindBlob(startKey);
            }
        }
        if (q.end && !q.end->values.isEmpty())
            b.add(desc ? " AND row.vkey >= ?" : " AND row.vkey <= ?").bindBlob(key(indexKey(q.end->values.front())));
        QList<IndexedFilter> checks = equalities;
        if (pairFilter)
            checks.removeIf([&](const IndexedFilter& f) { return f.filter == pairFilter->filter; });
        addIndexChecks(b, checks);
        b.add(desc ? " ORDER BY row.vkey DESC" : " ORDER BY row.vkey");
        b.add(idDesc ? ", row.id DESC" : ", row.id");
    } else {
        b.add("SELECT row.id, row.data, row.version FROM documents row WHERE row.pid = ?").bind(pid);
        if (q.start && !q.start->values.isEmpty() && q.start->values.front().isText()) {
            const char* op = desc ? (q.start->inclusive ? " AND row.id <= ?" : " AND row.id < ?")
                                  : (q.start->inclusive ? " AND row.id >= ?" : " AND row.id > ?");
            b.add(op).bind(q.start->values.front().asText());
        }
        addIndexChecks(b, equalities);
        b.add(desc ? " ORDER BY row.id DESC" : " ORDER BY row.id");
    }

    // Rows with the same first value form a group, sorted by the further orders.
    const bool grouped = hasOrderField && q.explicitOrderCount() > 1;
    QList<Hit> group;
    QByteArray groupKey;
    bool stop = false;
    auto flush = [&] {
        std::sort(group.begin(), group.end(), [&](const Hit& a, const Hit& c) {
            return compareDocuments(q, a.id, a.data, c.id, c.data) < 0;
        });
        for (Hit& h : group) {
            if (q.limit && hits.size() >= *q.limit) {
                stop = true;
                break;
            }
            if (!matches(q, h.id, h.data) || !afterStart(q, h.id, h.data))
                continue;
            if (!beforeEnd(q, h.id, h.data)) {
                stop = true;
                break;
            }
            hits.append(std::move(h));
        }
        group.clear();
    };

    Statement& s = b.prepare(*m_db);
    while (!stop && s.step()) {
        Hit h{s.text(0), decodeDocument(s.blobView(1)), s.int64(2)};
        if (grouped) {
            QByteArray key = s.blob(3);
            if (!group.isEmpty() && key != groupKey)
                flush();
            groupKey = std::move(key);
        }
        group.append(std::move(h));
        if (!grouped)
            flush();
        if (q.limit && hits.size() >= *q.limit)
            stop = true;
    }
    s.reset();
    if (!stop)
        flush();
    read.commit();
    return hits;
}

} // namespace cloud::local
