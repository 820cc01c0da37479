/*
 * Computes the document that results from one write, in two stages. plan() first sorts the write's
 * data into plain values, deletes and transforms without looking at the old document; applyWrite()
 * then picks the starting document and applies the three groups in that order. Timestamps are cut
 * and the size is measured last, on the finished document. Errors are thrown, and the old document
 * is never changed, so a failed write leaves nothing half done.
 */
#include "cloud/firestore/local/apply_write.h"

#include "cloud/core/error.h"
#include "cloud/core/value_order.h"

#include <limits>

namespace cloud::local {
namespace {

[[noreturn]] void invalid(const QString& message) { throw storeError(QStringLiteral("invalid-argument"), message); }

using Plan = WritePlan;

void checkNoSentinelInList(const Value& v)
{
    if (v.isList()) {
        for (const Value& e : v.asList()) {
            if (e.isSentinel())
                invalid(QStringLiteral("FieldValue transforms are not currently supported inside arrays."));
            checkNoSentinelInList(e);
        }
    } else if (v.isMap()) {
        for (const auto& [k, e] : v.asMap())
            if (!e.isSentinel())
                checkNoSentinelInList(e);
    }
}

// Takes the transforms out of a value that is written whole, leaving the plain rest.
Value stripTransforms(const Value& v, const FieldPath& at, Plan& plan, const char* where)
{
    checkNoSentinelInList(v);
    if (!v.isMap())
        return v;
    ValueMap out;
    for (const auto& [k, e] : v.asMap()) {
        FieldPath child(at.segments() + QStringList{k});
        if (e.isSentinel()) {
            if (e.asSentinel().kind == Sentinel::Kind::Delete)
                invalid(QLatin1String(where));
            plan.transforms.append({child, e.asSentinel()});
            out.insert(k, Value()); // keeps the key's place; the transform fills it in
        } else {
            out.insert(k, stripTransforms(e, child, plan, where));
        }
    }
    return out;
}

// Checks the operands a transform carries; plan() runs it once all transforms are collected, so
// the three kinds of write share it.
void checkElements(const Sentinel& s)
{
    for (const Value& e : s.elements) {
        if (e.isSentinel())
            invalid(QStringLiteral("FieldValue transforms cannot be elements of arrayUnion() or arrayRemove()."));
        checkNoSentinelInList(e);
    }
    if (s.kind == Sentinel::Kind::Increment && !s.operand.isNumber())
        invalid(QStringLiteral("FieldValue.increment() requires a number."));
}

// Set with merge: every leaf of the data is a field to write.
void planMerge(const ValueMap& data, const FieldPath& prefix, Plan& plan)
{
    for (const auto& [k, v] : data) {
        FieldPath path(prefix.segments() + QStringList{k});
        // Recursion stops at anything that is not a non-empty map. An empty map counts as a leaf,
        // or merging {a: {}} would write nothing; {a: {b: 1, c: {}}} gives the sets a.b = 1 and
        // a.c = {}, and other fields under a are left alone.
        if (v.isSentinel()) {
            if (v.asSentinel().kind == Sentinel::Kind::Delete)
                plan.deletes.append(path);
            else
                plan.transforms.append({path, v.asSentinel()});
        } else if (v.isMap() && !v.asMap().isEmpty()) {
            planMerge(v.asMap(), path, plan);
        } else {
            checkNoSentinelInList(v);
            plan.sets.append({path, v});
        }
    }
}

Plan plan(const Write& w)
{
    Plan p;
    switch (w.kind) {
    case Write::Kind::Set:
        if (w.merge) {
            planMerge(w.data, FieldPath(), p);
        } else {
            const Value stripped = stripTransforms(
                Value(w.data), FieldPath(), p, "FieldValue.delete() cannot be used with set() unless you pass {merge:true}.");
            for (const auto& [k, v] : stripped.asMap())
                p.sets.append({FieldPath({k}), v});
        }
        break;
    case Write::Kind::Update:
        for (const auto& [key, v] : w.data) {
            // Only update reads its keys as dotted paths; set and merge take each key as a single
            // segment.
            const FieldPath path = FieldPath::fromDotted(key);
            if (v.isSentinel()) {
                if (v.asSentinel().kind == Sentinel::Kind::Delete)
                    p.deletes.append(path);
                else
                    p.transforms.append({path, v.asSentinel()});
            } else {
                // The value replaces the whole field at the path, so nested maps are not merged
                // here; transforms inside it are recorded below that path.
                p.sets.append({path, stripTransforms(v, path, p,
                                                     "FieldValue.delete() can only appear at the top level of your "
                                                     "update data.")});
            }
        }
        break;
    case Write::Kind::Delete: break;
    }
    for (const auto& t : p.transforms)
        checkElements(t.second);
    return p;
}

// Overflow needs two operands of the same sign, so the sign of b alone tells which limit was
// passed: the maximum plus 1 stays the maximum.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

bool containsEqual(const ValueList& list, const Value& v)
{
    for (const Value& e : list)
        if (storeEquals(e, v))
            return true;
    return false;
}

// Gives a field's new value from its current one, where a null pointer means the field is missing.
// A current value of the wrong type is treated like a missing one instead of being an error.
Value transformed(const Value* current, const Sentinel& s, Timestamp commitTime)
{
    switch (s.kind) {
    case Sentinel::Kind::ServerTimestamp: return commitTime;
    case Sentinel::Kind::Increment:
        if (!current || !current->isNumber())
            return s.operand;
        // Two integers stay an integer; if either is a real, the sum is a real.
        if (current->isInteger() && s.operand.isInteger())
            return saturatingAdd(current->asInt(), s.operand.asInt());
        return current->asDouble() + s.operand.asDouble();
    case Sentinel::Kind::ArrayUnion: {
        ValueList list = current && current->isList() ? current->asList() : ValueList{};
        // Compares against the growing list, so an element given twice is added once, while
        // duplicates already stored stay: [1, 1] with 2, 2 gives [1, 1, 2].
        for (const Value& e : s.elements)
            if (!containsEqual(list, e))
                list.append(e);
        return list;
    }
    case Sentinel::Kind::ArrayRemove: {
        ValueList list;
        if (current && current->isList())
            for (const Value& e : current->asList())
                if (!containsEqual(s.elements, e))
                    list.append(e);
        return list;
    }
    // Not reached through a plan, which keeps deletes in their own list.
    case Sentinel::Kind::Delete: break;
    }
    return Value();
}

// Refuses only a list directly inside a list; with a map in between, as in [{a: [1]}], it passes.
void checkNoNestedList(const Value& v)
{
    if (v.isList()) {
        for (const Value& e : v.asList()) {
            if (e.isList())
                invalid(QStringLiteral("Nested arrays are not supported: an array cannot directly hold an array."));
            checkNoNestedList(e);
        }
    } else if (v.isMap()) {
        for (const auto& [k, e] : v.asMap())
            checkNoNestedList(e);
    }
}

void checkValues(const Plan& p)
{
    for (const auto& [path, v] : p.sets)
        checkNoNestedList(v);
    // Wrapping the elements as a list makes a list among them count as nested, as it would be once
    // stored in the field.
    for (const auto& [path, s] : p.transforms)
        checkNoNestedList(Value(s.elements));
}

// Stored timestamps keep microseconds, as the cloud's do.
void truncateTimestamps(Value& v)
{
    if (v.isTimestamp()) {
        Timestamp t = v.asTimestamp();
        if (t.nanos % 1000 != 0) {
            t.nanos -= t.nanos % 1000;
            v = t;
        }
    } else if (v.isList()) {
        for (Value& e : v.listRef())
            truncateTimestamps(e);
    } else if (v.isMap()) {
        for (auto& [k, e] : v.mapRef())
            truncateTimestamps(e);
    }
}

qint64 textSize(const QString& s) { return s.toUtf8().size() + 1; }

// Each segment costs its UTF-8 bytes plus one, on top of 16: "notes/n1" is 16 + 6 + 3 = 25.
qint64 nameSize(const QString& path)
{
    qint64 n = 16;
    for (const QString& segment : path.split(QLatin1Char('/')))
        n += textSize(segment);
    return n;
}

// A list costs the sum of its elements and a map also its key names, so an empty list or map costs
// nothing beyond its own key.
qint64 valueSize(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null:
    case Value::Type::Boolean: return 1;
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Timestamp: return 8;
    case Value::Type::Text: return textSize(v.asText());
    case Value::Type::Bytes: return v.asBytes().size();
    case Value::Type::Reference: return nameSize(v.asReference().path);
    case Value::Type::List: {
        qint64 n = 0;
        for (const Value& e : v.asList())
            n += valueSize(e);
        return n;
    }
    case Value::Type::Map: {
        qint64 n = 0;
        for (const auto& [k, e] : v.asMap())
            n += textSize(k) + valueSize(e);
        return n;
    }
    case Value::Type::Sentinel: return 0;
    }
    return 0;
}

} // namespace

qint64 storedSize(const QString& path, const ValueMap& document)
{
    // For "notes/n1" holding {done: true} this is 25 + (5 + 1) + 32 = 63.
    return nameSize(path) + valueSize(Value(document)) + 32;
}

// Needs no current document, so a missing document or an excessive size shows only in
// applyWrite().
void validateWrite(const Write& write) { checkValues(plan(write)); }

WritePlan planWrite(const Write& write) { return plan(write); }

std::optional<ValueMap> applyWrite(const std::optional<ValueMap>& old, const Write& w, Timestamp commitTime)
{
    if (w.kind == Write::Kind::Delete)
        return std::nullopt;
    // Planned before `old` is looked at, so bad data is reported even when the document to update
    // is missing.
    const Plan p = plan(w);
    checkValues(p);
    // Stays empty for a plain set, which drops all old fields, and for a merge into a missing
    // document.
    ValueMap doc;
    if (w.kind == Write::Kind::Update) {
        if (!old)
            throw storeError(QStringLiteral("not-found"), QStringLiteral("No document to update: %1").arg(w.path));
        doc = *old;
    } else if (w.merge && old) {
        doc = *old;
    }
    // Transforms must come last, as they read the document the sets and deletes have left. In a
    // plain set they find the null placeholder: increment(5) over a stored 10 gives 5, but 15 with
    // merge.
    for (const auto& [path, v] : p.sets)
        path.set(doc, v);
    for (const FieldPath& path : p.deletes)
        path.remove(doc);
    for (const auto& [path, s] : p.transforms)
        path.set(doc, transformed(path.lookup(doc), s, commitTime));
    // Follows the transforms so that the commit time they wrote is cut too.
    for (auto& [k, v] : doc)
        truncateTimestamps(v);
    // Measures the whole result, so a small merge into a large document can fail. Exactly
    // 1,048,576 bytes is accepted.
    if (const qint64 size = storedSize(w.path, doc); size > kMaxDocumentSize)
        invalid(QStringLiteral("Document '%1' cannot be written because its size (%2 bytes) exceeds the maximum "
                               "allowed size of 1,048,576 bytes.")
                    .arg(w.path)
                    .arg(size));
    return doc;
}

} // namespace cloud::local
