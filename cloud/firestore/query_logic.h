#pragma once
// What a query means, independent of how a back end finds the documents:
// the full ordering (explicit orders, the inequality field first, then the
// document id in the direction of the last order), which documents match,
// and where the cursors cut.
#include "cloud/firestore/query_spec.h"

namespace cloud {

struct ResolvedBound {
    ValueList values; // one per leading order; the document id order takes text ids
    bool inclusive = true;
};

struct NormalizedQuery {
    QString collectionPath;
    QList<Filter> filters;
    QList<Order> orders; // always ends with the document id
    std::optional<qint64> limit;
    std::optional<ResolvedBound> start;
    std::optional<ResolvedBound> end;

    int explicitOrderCount() const { return int(orders.size()) - 1; }
};

// Checks the query and resolves its orders and cursors. Throws Error("invalid-argument").
NormalizedQuery normalize(const QuerySpec& querySpec);

// The value a document has for an order or filter field (its id for the
// document-id path), or nullptr when absent.
const Value* fieldValue(const FieldPath& field, const QString& id, const ValueMap& data, Value& scratch);

bool matchesFilter(const Filter& filter, const QString& id, const ValueMap& data);
// Every filter matches and every order field is present.
bool matches(const NormalizedQuery& q, const QString& id, const ValueMap& data);
// Order of two matching documents under the query's orders.
int compareDocuments(const NormalizedQuery& q, const QString& idA, const ValueMap& a, const QString& idB,
                     const ValueMap& b);
// Cursor checks for a matching document.
bool afterStart(const NormalizedQuery& q, const QString& id, const ValueMap& data);
bool beforeEnd(const NormalizedQuery& q, const QString& id, const ValueMap& data);

} // namespace cloud
