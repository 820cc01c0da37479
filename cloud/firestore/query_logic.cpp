/*
 * Turns a query description into one checked, fully ordered form, then answers for single
 * documents whether they match, how two of them sort and on which side of a cursor one falls.
 * normalize() has to come first: the other query functions rely on what it establishes, such as a
 * non-empty list behind each list operator and an order list that ends with the document id. A
 * document should pass matches() before it is sorted or held against the cursors, because that is
 * where missing order fields are ruled out. The limit is checked and carried along here, but
 * cutting the results to it is left to the caller.
 */
#include "cloud/firestore/query_logic.h"

#include "cloud/core/error.h"
#include "cloud/core/value_order.h"

#include <cmath>

namespace cloud {
namespace {

[[noreturn]] void invalid(const QString& message)
{
    throw storeError(QStringLiteral("invalid-argument"), message);
}

// Searches lists and maps to any depth, so a sentinel inside a map inside a list is found too.
bool containsSentinel(const Value& v)
{
    if (v.isSentinel())
        return true;
    if (v.isList()) {
        for (const Value& e : v.asList())
            if (containsSentinel(e))
                return true;
    } else if (v.isMap()) {
        for (const auto& [k, e] : v.asMap())
            if (containsSentinel(e))
                return true;
    }
    return false;
}

// Document-id values may be given as the id text or as a reference.
Value idValue(const Value& v)
{
    if (v.isReference()) {
        const QString& p = v.asReference().path;
        // "rooms/a1" gives "a1". Without a slash lastIndexOf() returns -1, so mid(0) keeps the
        // whole text.
        return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return v;
}

// Expects the completed orders, id order included. A document cursor yields one value for each
// order and so marks an exact position; a cursor by values may be shorter and then covers only the
// leading orders.
ResolvedBound resolveBound(const Bound& bound, const QList<Order>& orders, const char* name)
{
    ResolvedBound out;
    out.inclusive = bound.inclusive;
    if (bound.document) {
        const CursorDocument& d = *bound.document;
        if (!d.exists)
            invalid(QStringLiteral("Can't use a DocumentSnapshot that doesn't exist for %1().").arg(QLatin1String(name)));
        // Stands in when an existing document carries no data, so a query ordered by id alone
        // still resolves. It is static because data is a reference to it.
        static const ValueMap kNoFields;
        const ValueMap& data = d.data ? *d.data : kNoFields;
        Value scratch;
        for (const Order& o : orders) {
            const Value* v = fieldValue(o.field, d.id, data, scratch);
            if (!v)
                invalid(QStringLiteral("Invalid query. You are trying to start or end a query using a document "
                                       "for which the field '%1' (used as the orderBy) does not exist.")
                            .arg(o.field.toString()));
            // The copy matters: v may point at scratch, which the next id order overwrites.
            out.values.append(*v);
        }
        return out;
    }
    // The orders already include the id order added by normalize(), so a query with just
    // orderBy("age") takes up to two values here, the second being a document id.
    if (bound.values.size() > orders.size())
        invalid(QStringLiteral("Too many arguments provided to %1(). The number of arguments must be less than or "
                               "equal to the number of orderBy() clauses.")
                    .arg(QLatin1String(name)));
    for (qsizetype i = 0; i < bound.values.size(); ++i) {
        if (containsSentinel(bound.values[i]))
            invalid(QStringLiteral("Field transforms cannot be used as cursor values."));
        // Only the id position is reduced to id text; a reference given for an ordinary field
        // stays a reference.
        out.values.append(orders[i].field.isDocumentId() ? idValue(bound.values[i]) : bound.values[i]);
    }
    return out;
}

bool listContains(const ValueList& list, const Value& v)
{
    for (const Value& e : list)
        if (storeEquals(e, v))
            return true;
    return false;
}

// Negative means the document comes before the cursor in query order, positive after it. Only the
// orders the bound has values for are compared: with orders age, id and the bound [5], every
// document of age 5 gives 0, so startAfter skips that whole group and startAt keeps it.
int compareToBound(const NormalizedQuery& q, const ResolvedBound& b, const QString& id, const ValueMap& data)
{
    Value scratch;
    for (qsizetype i = 0; i < b.values.size(); ++i) {
        const Order& o = q.orders[i];
        const Value* v = fieldValue(o.field, id, data, scratch);
        if (!v)
            return -1; // not reached for matching documents
        // Text ids go through compareText, as in compareDocuments(), so the cursor cuts in the
        // same order the results are sorted in.
        int c = o.field.isDocumentId() && b.values[i].isText() ? compareText(id, b.values[i].asText())
                                                                 : compareValues(*v, b.values[i]);
        // For a descending order, 7 against a bound of 5 turns from positive to negative: 7 comes
        // earlier in the results.
        if (o.descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

} // namespace

// The result may point at scratch, so scratch must outlive it and must not be reused while the
// result is needed.
const Value* fieldValue(const FieldPath& field, const QString& id, const ValueMap& data, Value& scratch)
{
    if (field.isDocumentId()) {
        scratch = id;
        return &scratch;
    }
    return field.lookup(data);
}

namespace {

// The cloud's documented limits on filters, checked here so that a query
// the cloud would refuse is refused by every back end.
void checkFilterLimits(const QList<Filter>& filters, const QString& collectionPath)
{
    int notIn = 0, notEqual = 0, arrayContains = 0, arrayContainsAny = 0, in = 0;
    for (const Filter& f : filters) {
        // A value that is not a list counts as 0 and passes the size check; normalize() rejects it
        // afterwards if the operator needs a list.
        const qsizetype n = f.value.isList() ? f.value.asList().size() : 0;
        const qsizetype cap = f.op == FilterOp::NotIn ? 10 : 30;
        if ((f.op == FilterOp::In || f.op == FilterOp::NotIn || f.op == FilterOp::ArrayContainsAny) && n > cap)
            invalid(QStringLiteral("Invalid Query. '%1' filters support a maximum of %2 elements in the value "
                                   "array.")
                        .arg(filterOpText(f.op))
                        .arg(cap));
        notIn += f.op == FilterOp::NotIn;
        notEqual += f.op == FilterOp::NotEqual;
        arrayContains += f.op == FilterOp::ArrayContains;
        arrayContainsAny += f.op == FilterOp::ArrayContainsAny;
        in += f.op == FilterOp::In;
        // A document-id filter compares full paths: a reference must name a document of this collection.
        if (f.field.isDocumentId()) {
            // A single value is wrapped in a list so that both forms go through the same loop.
            const ValueList values = f.value.isList() ? f.value.asList() : ValueList{f.value};
            for (const Value& v : values) {
                if (!v.isReference())
                    continue;
                const QString& p = v.asReference().path;
                // For "rooms/a1/msgs/m1" the part compared is "rooms/a1/msgs", so a document of a
                // nested collection is refused in a query on "rooms".
                if (p.left(p.lastIndexOf(QLatin1Char('/'))) != collectionPath)
                    invalid(QStringLiteral("Invalid query. When querying a collection by documentId(), the value "
                                           "provided must be a document of that collection, but '%1' is not.")
                                .arg(p));
            }
        }
    }
    if (notIn > 1 || (notIn && notEqual))
        invalid(QStringLiteral("Invalid query. You cannot use more than one 'not-in' filter, or 'not-in' with '!='."));
    if (notEqual > 1)
        invalid(QStringLiteral("Invalid query. You cannot use more than one '!=' filter."));
    if (notIn && (in || arrayContainsAny))
        invalid(QStringLiteral("Invalid query. You cannot use 'not-in' filters with 'in' or 'array-contains-any' "
                               "filters."));
    if (arrayContains > 1 || arrayContainsAny > 1 || (arrayContains && arrayContainsAny))
        invalid(QStringLiteral("Invalid query. You cannot use more than one 'array-contains' or "
                               "'array-contains-any' filter."));
}

} // namespace

NormalizedQuery normalize(const QuerySpec& querySpec)
{
    NormalizedQuery q;
    q.collectionPath = querySpec.collectionPath;
    q.limit = querySpec.limit;
    if (q.limit && *q.limit <= 0)
        invalid(QStringLiteral("Invalid Query. Query limit (%1) is invalid. Limit must be positive.").arg(*q.limit));

    // Has to run before the loop below, which cuts references down to their ids and so loses the
    // collection part checked here.
    checkFilterLimits(querySpec.filters, querySpec.collectionPath);
    std::optional<FieldPath> inequalityField;
    // Taken by value, since the operand may be rewritten and the filter is moved into the result;
    // the caller's description stays unchanged.
    for (Filter f : querySpec.filters) {
        if (containsSentinel(f.value))
            invalid(QStringLiteral("Field transforms cannot be used in query filters."));
        const bool listOp = f.op == FilterOp::In || f.op == FilterOp::NotIn || f.op == FilterOp::ArrayContainsAny;
        // matchesFilter() calls asList() on these operands without checking again, so it depends
        // on this test.
        if (listOp && (!f.value.isList() || f.value.asList().isEmpty()))
            invalid(QStringLiteral("Invalid Query. A non-empty array is required for '%1' filters.")
                        .arg(filterOpText(f.op)));
        const bool nullOrNaN = f.value.isNull() || (f.value.isReal() && std::isnan(f.value.asDouble()));
        if (nullOrNaN && f.op != FilterOp::Equal && f.op != FilterOp::NotEqual && f.op != FilterOp::ArrayContains)
            invalid(QStringLiteral("Invalid query. Null and NaN only support '==' and '!=' comparisons."));
        // Ids are compared as text, because fieldValue() supplies the document's id as text;
        // references, also those inside lists, are therefore reduced to match.
        if (f.field.isDocumentId()) {
            if (f.value.isList()) {
                ValueList ids;
                for (const Value& v : f.value.asList())
                    ids.append(idValue(v));
                f.value = ids;
            } else {
                f.value = idValue(f.value);
            }
        }
        if (isInequality(f.op)) {
            // Several inequalities on one field are fine, such as a > 1 with a < 5; a > 1 with b <
            // 5 is refused.
            if (inequalityField && *inequalityField != f.field)
                invalid(QStringLiteral("Invalid query. All where filters with an inequality (<, <=, !=, not-in, >, "
                                       "or >=) must be on the same field. But you have inequality filters on '%1' "
                                       "and '%2'")
                            .arg(inequalityField->toString(), f.field.toString()));
            inequalityField = f.field;
        }
        q.filters.append(std::move(f));
    }

    q.orders = querySpec.orders;
    if (inequalityField) {
        if (q.orders.isEmpty())
            q.orders.append(Order{*inequalityField, false});
        else if (q.orders.front().field != *inequalityField)
            invalid(QStringLiteral("Invalid query. You have a where filter with an inequality (<, <=, !=, not-in, "
                                   ">, or >=) on field '%1' and so you must also use '%1' as your first argument "
                                   "to orderBy(), but your first orderBy() is on field '%2' instead.")
                        .arg(inequalityField->toString(), q.orders.front().field.toString()));
    }
    // The id breaks ties, so documents with different ids have a definite order. It follows the
    // last direction: age descending becomes age descending, id descending. With no orders it is
    // ascending, and an order list already ending in the id is left alone.
    if (q.orders.isEmpty() || !q.orders.back().field.isDocumentId()) {
        const bool desc = q.orders.isEmpty() ? false : q.orders.back().descending;
        q.orders.append(Order{FieldPath::documentId(), desc});
    }
    // Cursors are resolved last because their values are matched by position to the finished
    // orders, including an order implied by an inequality.
    if (querySpec.start)
        q.start = resolveBound(*querySpec.start, q.orders, querySpec.start->inclusive ? "startAt" : "startAfter");
    if (querySpec.end)
        q.end = resolveBound(*querySpec.end, q.orders, querySpec.end->inclusive ? "endAt" : "endBefore");
    return q;
}

bool matchesFilter(const Filter& f, const QString& id, const ValueMap& data)
{
    Value scratch;
    const Value* v = fieldValue(f.field, id, data, scratch);
    // An absent field fails every operator, including != and not-in.
    if (!v)
        return false;
    switch (f.op) {
    case FilterOp::Equal:
    case FilterOp::Less:
    case FilterOp::LessOrEqual:
    case FilterOp::Greater:
    case FilterOp::GreaterOrEqual: {
        // compareValues() alone would also order values of different type ranks, so without this
        // test a range filter could match across types.
        if (typeRank(*v) != typeRank(f.value))
            return false;
        const int c = compareValues(*v, f.value);
        switch (f.op) {
        case FilterOp::Equal: return c == 0;
        case FilterOp::Less: return c < 0;
        case FilterOp::LessOrEqual: return c <= 0;
        case FilterOp::Greater: return c > 0;
        default: return c >= 0;
        }
    }
    // A null field never satisfies !=, whatever it is compared with.
    case FilterOp::NotEqual: return !v->isNull() && !storeEquals(*v, f.value);
    case FilterOp::ArrayContains: return v->isList() && listContains(v->asList(), f.value);
    case FilterOp::ArrayContainsAny:
        if (!v->isList())
            return false;
        // One shared element is enough: [1, 2] matches the operand [2, 3] through 2.
        for (const Value& e : v->asList())
            if (listContains(f.value.asList(), e))
                return true;
        return false;
    case FilterOp::In: return listContains(f.value.asList(), *v);
    case FilterOp::NotIn:
        // An empty Value() in the operand makes the filter match no document at all.
        if (listContains(f.value.asList(), Value()))
            return false;
        return !v->isNull() && !listContains(f.value.asList(), *v);
    }
    return false;
}

bool matches(const NormalizedQuery& q, const QString& id, const ValueMap& data)
{
    // A document lacking an order field is left out of the results, even if no filter mentions
    // that field. The id needs no lookup, as every document has one.
    for (const Order& o : q.orders)
        if (!o.field.isDocumentId() && !o.field.lookup(data))
            return false;
    for (const Filter& f : q.filters)
        if (!matchesFilter(f, id, data))
            return false;
    return true;
}

int compareDocuments(const NormalizedQuery& q, const QString& idA, const ValueMap& a, const QString& idB,
                     const ValueMap& b)
{
    for (const Order& o : q.orders) {
        int c;
        if (o.field.isDocumentId()) {
            c = compareText(idA, idB);
        } else {
            const Value* va = o.field.lookup(a);
            const Value* vb = o.field.lookup(b);
            // A missing field sorts before a present one, and two missing ones tie and leave the
            // decision to the next order. Descending reverses the first case.
            c = (va && vb) ? compareValues(*va, *vb) : (va ? 1 : (vb ? -1 : 0));
        }
        if (c != 0)
            return o.descending ? -c : c;
    }
    // Reached only when the ids compare equal too, since normalized orders end with the id.
    return 0;
}

bool afterStart(const NormalizedQuery& q, const QString& id, const ValueMap& data)
{
    if (!q.start)
        return true;
    const int c = compareToBound(q, *q.start, id, data);
    return c > 0 || (c == 0 && q.start->inclusive);
}

bool beforeEnd(const NormalizedQuery& q, const QString& id, const ValueMap& data)
{
    if (!q.end)
        return true;
    const int c = compareToBound(q, *q.end, id, data);
    // With age ascending and endBefore(10), age 9 gives a negative result and stays, while age 10
    // gives 0 and is dropped; endAt(10) would keep it.
    return c < 0 || (c == 0 && q.end->inclusive);
}

} // namespace cloud
