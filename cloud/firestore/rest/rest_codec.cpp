/*
 * Translates between the store's values, queries and writes and the JSON of Firestore's REST API.
 * Encoders append to a QByteArray, so nested parts build up one buffer as encodeValue, encodeList
 * and encodeFields call each other; decoders walk a parsed Node tree and throw an "internal" error
 * for a shape they do not accept. Queries and writes are put together from the same value encoder,
 * with document paths turned into full resource names through DocumentNames. No state is kept
 * between calls, and an encoder that throws leaves what it had already appended in the buffer.
 */
#include "cloud/firestore/rest/rest_codec.h"

#include "cloud/core/error.h"
#include "cloud/firestore/local/apply_write.h"

#include <QLocale>

#include <cmath>

namespace cloud::rest {
namespace {

using json::Node;
using json::writeString;

// Being [[noreturn]] lets callers end a function or a switch branch with this call without
// returning a value. The text names only the kind of thing that failed, as in "The service sent a
// malformed integer."
[[noreturn]] void malformed(const QString& what)
{
    throw storeError(QStringLiteral("internal"), QStringLiteral("The service sent a malformed %1.").arg(what));
}

// JSON has no literal for NaN or the infinities, so they travel as quoted strings, which
// decodeValue turns back. A whole number such as 3.0 is written as 3; the type survives through
// the "doubleValue" tag and not through the digits.
void encodeReal(double d, QByteArray& out)
{
    if (std::isnan(d)) {
        out += "\"NaN\"";
    } else if (std::isinf(d)) {
        out += d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        out += QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1(); // reads back the same
    }
}

// An empty list becomes {} without "values", and decodeValue reads a missing "values" as an empty
// list. encodeTransform uses this bare form too, without the "arrayValue" wrapper that encodeValue
// puts around it.
void encodeList(const ValueList& list, const DocumentNames& names, QByteArray& out)
{
    out += "{";
    if (!list.isEmpty()) {
        out += "\"values\":[";
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            encodeValue(list[i], names, out);
        }
        out += ']';
    }
    out += '}';
}

// A number or null where a string is due is an error and is not converted; what goes into the
// error's text.
QString text(const Node& n, const char* what)
{
    if (n.kind != Node::Kind::Text)
        malformed(QLatin1String(what));
    return n.text;
}

void encodeFieldRef(const FieldPath& field, QByteArray& out)
{
    out += "{\"fieldPath\":";
    writeString(field.toString(), out);
    out += '}';
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when FilterOp grows. The return after it only serves values outside the enumerators.
const char* opName(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal: return "EQUAL";
    case FilterOp::NotEqual: return "NOT_EQUAL";
    case FilterOp::Less: return "LESS_THAN";
    case FilterOp::LessOrEqual: return "LESS_THAN_OR_EQUAL";
    case FilterOp::Greater: return "GREATER_THAN";
    case FilterOp::GreaterOrEqual: return "GREATER_THAN_OR_EQUAL";
    case FilterOp::ArrayContains: return "ARRAY_CONTAINS";
    case FilterOp::ArrayContainsAny: return "ARRAY_CONTAINS_ANY";
    case FilterOp::In: return "IN";
    case FilterOp::NotIn: return "NOT_IN";
    }
    return "OPERATOR_UNSPECIFIED";
}

// Ids of the document-id order and filters travel as references into the queried collection.
Value asIdValue(const Value& v, const QString& collectionPath)
{
    // With the collection "users", the text "abc" becomes a reference to "users/abc", and
    // encodeValue later puts the database root in front. Anything but text, such as a value that
    // is already a reference, passes unchanged.
    if (v.isText())
        return Reference{collectionPath + QLatin1Char('/') + v.asText()};
    return v;
}

void encodeFilter(const Filter& f, const QString& collectionPath, const DocumentNames& names, QByteArray& out)
{
    // Equality with null or NaN is sent as a unary filter with an operator of its own. Other
    // operators keep the field filter form even with such an operand.
    const bool isNull = f.value.isNull();
    const bool isNaN = f.value.isReal() && std::isnan(f.value.asDouble());
    if ((isNull || isNaN) && (f.op == FilterOp::Equal || f.op == FilterOp::NotEqual)) {
        const bool eq = f.op == FilterOp::Equal;
        out += "{\"unaryFilter\":{\"op\":";
        out += isNull ? (eq ? "\"IS_NULL\"" : "\"IS_NOT_NULL\"") : (eq ? "\"IS_NAN\"" : "\"IS_NOT_NAN\"");
        out += ",\"field\":";
        encodeFieldRef(f.field, out);
        out += "}}";
        return;
    }
    Value operand = f.value;
    // A list operand, as an In filter carries, is converted element by element, a single one
    // directly. Without this an id would be sent as a plain string, which does not compare with a
    // document name.
    if (f.field.isDocumentId()) {
        if (operand.isList()) {
            ValueList refs;
            for (const Value& v : operand.asList())
                refs.append(asIdValue(v, collectionPath));
            operand = refs;
        } else {
            operand = asIdValue(operand, collectionPath);
        }
    }
    out += "{\"fieldFilter\":{\"field\":";
    encodeFieldRef(f.field, out);
    out += ",\"op\":\"";
    out += opName(f.op);
    out += "\",\"value\":";
    encodeValue(operand, names, out);
    out += "}}";
}

// The values pair up with the query's orders by position, so b.values must not be longer than
// q.orders; a shorter list covers only the leading orders. With before set, the position lies just
// ahead of the documents that match the values, otherwise just behind them.
void encodeCursor(const ResolvedBound& b, bool before, const NormalizedQuery& q, const DocumentNames& names,
                  QByteArray& out)
{
    out += "{\"values\":[";
    for (qsizetype i = 0; i < b.values.size(); ++i) {
        if (i)
            out += ',';
        const Value v = q.orders[i].field.isDocumentId() ? asIdValue(b.values[i], q.collectionPath) : b.values[i];
        encodeValue(v, names, out);
    }
    out += "],\"before\":";
    out += before ? "true" : "false";
    out += '}';
}

// Appends a member with its leading comma, so it may be called only inside an object that already
// has a member. None adds nothing.
void encodePrecondition(const WritePrecondition& p, QByteArray& out)
{
    switch (p.kind) {
    case WritePrecondition::Kind::None: return;
    case WritePrecondition::Kind::Exists: out += ",\"currentDocument\":{\"exists\":true}"; return;
    case WritePrecondition::Kind::Missing: out += ",\"currentDocument\":{\"exists\":false}"; return;
    case WritePrecondition::Kind::UpdateTime:
        out += ",\"currentDocument\":{\"updateTime\":";
        writeString(p.updateTime, out);
        out += '}';
        return;
    }
}

// Writes one element of "updateTransforms". The operand of an increment is a full value object,
// while the array transforms take the bare list from encodeList.
void encodeTransform(const FieldPath& path, const Sentinel& s, const DocumentNames& names, QByteArray& out)
{
    out += "{\"fieldPath\":";
    writeString(path.toString(), out);
    switch (s.kind) {
    case Sentinel::Kind::ServerTimestamp: out += ",\"setToServerValue\":\"REQUEST_TIME\""; break;
    case Sentinel::Kind::Increment:
        out += ",\"increment\":";
        encodeValue(s.operand, names, out);
        break;
    case Sentinel::Kind::ArrayUnion:
        out += ",\"appendMissingElements\":";
        encodeList(s.elements, names, out);
        break;
    case Sentinel::Kind::ArrayRemove:
        out += ",\"removeAllFromArray\":";
        encodeList(s.elements, names, out);
        break;
    case Sentinel::Kind::Delete: break;
    }
    out += '}';
}

} // namespace

QString DocumentNames::pathOf(const QString& name)
{
    // projects/<p>/databases/<d>/documents/<path>
    const QStringList parts = name.split(QLatin1Char('/'));
    // Seven parts is the least a document name can have: five for the database root, then a
    // collection and an id. So "projects/p/databases/d/documents/users/abc" gives "users/abc", and
    // a text of another shape is returned as it came.
    if (parts.size() < 7 || parts[0] != QLatin1String("projects") || parts[2] != QLatin1String("databases")
        || parts[4] != QLatin1String("documents"))
        return name;
    return parts.mid(5).join(QLatin1Char('/'));
}

// The single member's name carries the type, which is how decodeValue tells the integer 5,
// {"integerValue":"5"}, from the real 5, {"doubleValue":5}.
void encodeValue(const Value& v, const DocumentNames& names, QByteArray& out)
{
    switch (v.type()) {
    case Value::Type::Null: out += "{\"nullValue\":null}"; return;
    case Value::Type::Boolean: out += v.asBool() ? "{\"booleanValue\":true}" : "{\"booleanValue\":false}"; return;
    // Sent as text because JSON readers that hold numbers as doubles lose digits above 2^53.
    case Value::Type::Integer: out += "{\"integerValue\":\"" + QByteArray::number(v.asInt()) + "\"}"; return;
    case Value::Type::Real:
        out += "{\"doubleValue\":";
        encodeReal(v.asDouble(), out);
        out += '}';
        return;
    case Value::Type::Text:
        out += "{\"stringValue\":";
        writeString(v.asText(), out);
        out += '}';
        return;
    case Value::Type::Timestamp:
        out += "{\"timestampValue\":";
        writeString(v.asTimestamp().toIsoString(), out);
        out += '}';
        return;
    case Value::Type::Bytes: out += "{\"bytesValue\":\"" + v.asBytes().toBase64() + "\"}"; return;
    case Value::Type::Reference:
        out += "{\"referenceValue\":";
        writeString(names.name(v.asReference().path), out);
        out += '}';
        return;
    case Value::Type::List:
        out += "{\"arrayValue\":";
        encodeList(v.asList(), names, out);
        out += '}';
        return;
    case Value::Type::Map:
        out += "{\"mapValue\":{";
        if (!v.asMap().isEmpty()) {
            out += "\"fields\":";
            encodeFields(v.asMap(), names, out);
        }
        out += "}}";
        return;
    // Sentinels are instructions and not data. encodeWrite hands the plan's transforms to
    // encodeTransform, so one that arrives here sits in a plain value, for instance a query
    // operand.
    case Value::Type::Sentinel:
        throw storeError(QStringLiteral("invalid-argument"),
                         QStringLiteral("Field transforms cannot be used here."));
    }
}

QByteArray encodeValue(const Value& value, const DocumentNames& names)
{
    QByteArray out;
    encodeValue(value, names, out);
    return out;
}

// Keys go out as plain JSON strings: a dot in a key is part of the name and does not separate a
// path.
void encodeFields(const ValueMap& fields, const DocumentNames& names, QByteArray& out)
{
    out += '{';
    bool first = true;
    for (const auto& [k, v] : fields) {
        if (!first)
            out += ',';
        first = false;
        writeString(k, out);
        out += ':';
        encodeValue(v, names, out);
    }
    out += '}';
}

Value decodeValue(const Node& n)
{
    // A value is an object with exactly one member, the type tag. An empty object or one with two
    // tags is refused.
    if (n.kind != Node::Kind::Object || n.members.size() != 1)
        malformed(QStringLiteral("value"));
    const auto& [kind, body] = n.members.front();
    if (kind == QLatin1String("nullValue"))
        return Value();
    if (kind == QLatin1String("booleanValue")) {
        if (body.kind != Node::Kind::Boolean)
            malformed(QStringLiteral("boolean"));
        return body.boolean;
    }
    if (kind == QLatin1String("integerValue")) {
        // A bare number is accepted as well as text. Text that is no whole number or exceeds 64
        // bits, such as "9223372036854775808", makes toLongLong clear ok and ends in an error.
        if (body.kind == Node::Kind::Integer)
            return body.integer;
        bool ok = false;
        const qint64 i = text(body, "integer").toLongLong(&ok);
        if (!ok)
            malformed(QStringLiteral("integer"));
        return i;
    }
    if (kind == QLatin1String("doubleValue")) {
        // An Integer node is widened to double, so the result is still a real. Of the texts, only
        // the three that encodeReal writes are accepted; "1.5" in quotes is malformed.
        switch (body.kind) {
        case Node::Kind::Integer: return double(body.integer);
        case Node::Kind::Real: return body.real;
        case Node::Kind::Text:
            if (body.text == QLatin1String("NaN"))
                return std::nan("");
            if (body.text == QLatin1String("Infinity"))
                return std::numeric_limits<double>::infinity();
            if (body.text == QLatin1String("-Infinity"))
                return -std::numeric_limits<double>::infinity();
            break;
        default: break;
        }
        malformed(QStringLiteral("real"));
    }
    if (kind == QLatin1String("stringValue"))
        return text(body, "text");
    if (kind == QLatin1String("timestampValue")) {
        const auto t = Timestamp::fromIsoString(text(body, "timestamp"));
        if (!t)
            malformed(QStringLiteral("timestamp"));
        return *t;
    }
    if (kind == QLatin1String("bytesValue"))
        return Value::bytes(QByteArray::fromBase64(text(body, "bytes").toLatin1()));
    if (kind == QLatin1String("referenceValue"))
        return Reference{DocumentNames::pathOf(text(body, "reference"))};
    // Value has no geo point type, so a point becomes a map of reals under "latitude" and
    // "longitude", and encodeValue would send it back as a "mapValue". An absent coordinate gets
    // no key.
    if (kind == QLatin1String("geoPointValue")) {
        ValueMap m;
        for (const char* key : {"latitude", "longitude"})
            if (const Node* c = body.member(QLatin1String(key)))
                m.insert(QLatin1String(key), c->kind == Node::Kind::Real ? c->real : double(c->integer));
        return m;
    }
    if (kind == QLatin1String("arrayValue")) {
        ValueList list;
        if (const Node* values = body.member(QStringLiteral("values"))) {
            if (values->kind != Node::Kind::Array)
                malformed(QStringLiteral("list"));
            for (const Node& e : values->items)
                list.append(decodeValue(e));
        }
        return list;
    }
    if (kind == QLatin1String("mapValue"))
        return decodeFields(body.member(QStringLiteral("fields")));
    malformed(QStringLiteral("value"));
}

// A null pointer stands for an absent "fields" member, which is how encodeValue writes an empty
// map. Callers can therefore pass the result of member() directly.
ValueMap decodeFields(const Node* fields)
{
    ValueMap out;
    if (!fields)
        return out;
    if (fields->kind != Node::Kind::Object)
        malformed(QStringLiteral("map"));
    for (const auto& [k, v] : fields->members)
        out.insert(k, decodeValue(v));
    return out;
}

// Only the name is required: missing "fields" means no data, and a missing "updateTime" leaves
// that text empty.
RestDocument decodeDocument(const Node& node)
{
    RestDocument d;
    const Node* name = node.member(QStringLiteral("name"));
    if (!name)
        malformed(QStringLiteral("document"));
    d.path = DocumentNames::pathOf(text(*name, "document name"));
    d.data = decodeFields(node.member(QStringLiteral("fields")));
    if (const Node* t = node.member(QStringLiteral("updateTime")))
        d.updateTime = text(*t, "update time");
    return d;
}

// For "users" the parent is the database root; for "users/abc/posts" it is the resource name of
// "users/abc". The segment cut off here is sent by encodeStructuredQuery as the collection id.
QString queryParent(const QString& collectionPath, const DocumentNames& names)
{
    const qsizetype slash = collectionPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? names.root : names.name(collectionPath.left(slash));
}

QByteArray encodeStructuredQuery(const NormalizedQuery& q, const DocumentNames& names)
{
    QByteArray out = "{\"from\":[{\"collectionId\":";
    // For a top-level collection lastIndexOf gives -1, and -1 + 1 = 0 takes the whole path.
    writeString(q.collectionPath.mid(q.collectionPath.lastIndexOf(QLatin1Char('/')) + 1), out);
    out += "}]";
    if (!q.filters.isEmpty()) {
        out += ",\"where\":";
        // A single filter stands alone; two or more are joined under one AND.
        if (q.filters.size() == 1) {
            encodeFilter(q.filters.front(), q.collectionPath, names, out);
        } else {
            out += "{\"compositeFilter\":{\"op\":\"AND\",\"filters\":[";
            for (qsizetype i = 0; i < q.filters.size(); ++i) {
                if (i)
                    out += ',';
                encodeFilter(q.filters[i], q.collectionPath, names, out);
            }
            out += "]}}";
        }
    }
    // Cursor values are matched to this list by position, so this loop and encodeCursor both have
    // to follow q.orders.
    out += ",\"orderBy\":[";
    for (qsizetype i = 0; i < q.orders.size(); ++i) {
        if (i)
            out += ',';
        out += "{\"field\":";
        encodeFieldRef(q.orders[i].field, out);
        out += q.orders[i].descending ? ",\"direction\":\"DESCENDING\"}" : ",\"direction\":\"ASCENDING\"}";
    }
    out += ']';
    if (q.start) {
        out += ",\"startAt\":";
        // An inclusive start lies before its matching documents, so inclusive passes straight
        // through as before. An inclusive end has to lie behind them, which is why the flag is
        // negated for "endAt".
        encodeCursor(*q.start, q.start->inclusive, q, names, out);
    }
    if (q.end) {
        out += ",\"endAt\":";
        encodeCursor(*q.end, !q.end->inclusive, q, names, out);
    }
    // The service takes a 32-bit limit, so a larger one, say 3000000000, is sent as 2147483647.
    if (q.limit)
        out += ",\"limit\":" + QByteArray::number(std::min<qint64>(*q.limit, std::numeric_limits<qint32>::max()));
    out += "}";
    return out;
}

// Asks the plan rather than the raw data, and so looks at the same transforms that encodeWrite
// sends. A delete is answered before any planning.
bool hasIncrement(const Write& write)
{
    if (write.kind == Write::Kind::Delete)
        return false;
    for (const auto& [path, s] : local::planWrite(write).transforms)
        if (s.kind == Sentinel::Kind::Increment)
            return true;
    return false;
}

void encodeWrite(const Write& w, const WritePrecondition& precondition, const DocumentNames& names, QByteArray& out)
{
    if (w.kind == Write::Kind::Delete) {
        out += "{\"delete\":";
        writeString(names.name(w.path), out);
        encodePrecondition(precondition, out);
        out += '}';
        return;
    }
    // The plan splits the write into values to set, fields to delete and transforms, and each
    // group ends up in a different part of the JSON.
    const local::WritePlan plan = local::planWrite(w);
    WritePrecondition pre = precondition;
    // An update must not create a document. A condition the caller already gave is kept; a
    // required update time implies that the document exists.
    if (w.kind == Write::Kind::Update && pre.kind == WritePrecondition::Kind::None)
        pre.kind = WritePrecondition::Kind::Exists;
    const bool masked = w.kind == Write::Kind::Update || w.merge;
    ValueMap fields;
    // Rebuilds a nested map from the paths: setting a.b to 1 gives {"a":{"b":1}}.
    for (const auto& [path, v] : plan.sets)
        path.set(fields, v);
    out += "{\"update\":{\"name\":";
    writeString(names.name(w.path), out);
    out += ",\"fields\":";
    encodeFields(fields, names, out);
    out += '}';
    // The mask limits the write to the named paths; without it the whole document is replaced. A
    // deleted field is named in the mask but absent from "fields", and that is what removes it:
    // setting a.b and deleting c gives the mask ["a.b","c"], while "fields" holds only a.
    if (masked) {
        out += ",\"updateMask\":{\"fieldPaths\":[";
        bool first = true;
        auto add = [&](const FieldPath& p) {
            if (!first)
                out += ',';
            first = false;
            writeString(p.toString(), out);
        };
        for (const auto& [path, v] : plan.sets)
            add(path);
        for (const FieldPath& p : plan.deletes)
            add(p);
        out += "]}";
    }
    if (!plan.transforms.isEmpty()) {
        out += ",\"updateTransforms\":[";
        for (qsizetype i = 0; i < plan.transforms.size(); ++i) {
            if (i)
                out += ',';
            encodeTransform(plan.transforms[i].first, plan.transforms[i].second, names, out);
        }
        out += ']';
    }
    encodePrecondition(pre, out);
    out += '}';
}

void encodeVerify(const QString& path, const WritePrecondition& precondition, const DocumentNames& names,
                  QByteArray& out)
{
    // Checks the condition without changing the document; commit sends this for documents that a
    // transaction read but does not write.
    out += "{\"verify\":";
    writeString(names.name(path), out);
    encodePrecondition(precondition, out);
    out += '}';
}

} // namespace cloud::rest
