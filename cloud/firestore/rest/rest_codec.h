#pragma once
// The document service's JSON forms of values, documents, queries and writes
// (Firestore v1 REST): integers as text, reals always as reals, references
// as full resource names, empty maps and lists as {}, field paths with
// backticks where a segment needs them.
#include "cloud/core/value_json.h"
#include "cloud/firestore/query_logic.h"

namespace cloud::rest {

// Resource names of one database: "projects/<p>/databases/<d>/documents".
struct DocumentNames {
    QString root;

    QString name(const QString& path) const { return root + QLatin1Char('/') + path; }
    // The document path of a resource name of any database ("users/abc").
    static QString pathOf(const QString& name);
};

void encodeValue(const Value& value, const DocumentNames& names, QByteArray& out);
QByteArray encodeValue(const Value& value, const DocumentNames& names);
// {"f": {...}, ...} in the map's order.
void encodeFields(const ValueMap& fields, const DocumentNames& names, QByteArray& out);
// Throws Error("internal") for a malformed value.
Value decodeValue(const json::Node& node);
ValueMap decodeFields(const json::Node* fields);

struct RestDocument {
    QString path;       // "users/abc"
    ValueMap data;
    QString updateTime; // as the service wrote it
};
RestDocument decodeDocument(const json::Node& node);

// The structured query of a checked query (every order, the document id's
// included); the parent resource to send it to is queryParent(q.collectionPath).
QByteArray encodeStructuredQuery(const NormalizedQuery& q, const DocumentNames& names);
QString queryParent(const QString& collectionPath, const DocumentNames& names);

// One element of a commit's "writes" (the leading comma is the caller's).
struct WritePrecondition {
    enum class Kind { None, Exists, Missing, UpdateTime } kind = Kind::None;
    QString updateTime;
};
void encodeWrite(const Write& write, const WritePrecondition& precondition, const DocumentNames& names,
                 QByteArray& out);
void encodeVerify(const QString& path, const WritePrecondition& precondition, const DocumentNames& names,
                  QByteArray& out);
// Whether a write carries an increment (such a commit is never sent twice).
bool hasIncrement(const Write& write);

} // namespace cloud::rest
