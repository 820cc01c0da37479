#pragma once
// Plain descriptions of queries and writes, as the public types build them
// and the back ends execute them.
#include "cloud/core/value.h"
#include "cloud/firestore/field_path.h"

#include <memory>
#include <optional>

namespace cloud {

enum class FilterOp {
    Equal,             // "=="
    NotEqual,          // "!="
    Less,              // "<"
    LessOrEqual,       // "<="
    Greater,           // ">"
    GreaterOrEqual,    // ">="
    ArrayContains,     // "array-contains"
    ArrayContainsAny,  // "array-contains-any"
    In,                // "in"
    NotIn,             // "not-in"
};

// Throws Error("invalid-argument") for an unknown operator text.
FilterOp parseFilterOp(const QString& op);
QString filterOpText(FilterOp op);
bool isInequality(FilterOp op); // <, <=, >, >=, !=, not-in

struct Filter {
    FieldPath field;
    FilterOp op;
    Value value;
};

struct Order {
    FieldPath field;
    bool descending = false;
};

// The document a cursor was taken from (startAfter(snapshot) and the like).
struct CursorDocument {
    QString id;
    std::shared_ptr<const ValueMap> data; // shared: every run of the query copies its description
    bool exists = false;
};

struct Bound {
    ValueList values;                      // cursor by values
    std::optional<CursorDocument> document; // or by a document
    bool inclusive = true;                 // startAt/endAt: true; startAfter/endBefore: false
};

struct QuerySpec {
    QString collectionPath;
    QList<Filter> filters;
    QList<Order> orders;
    std::optional<qint64> limit;
    std::optional<Bound> start;
    std::optional<Bound> end;
};

struct Write {
    enum class Kind { Set, Update, Delete };
    Kind kind = Kind::Set;
    QString path;     // document path
    ValueMap data;    // Set: the document (nested maps); Update: field paths -> values
    bool merge = false;
};

} // namespace cloud
