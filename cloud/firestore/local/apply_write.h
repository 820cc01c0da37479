#pragma once
// How one write changes a document: set (replace), set with merge, update of
// field paths (the document must exist), delete; then the field transforms
// (server timestamp, increment, array union and remove) on the result.
#include "cloud/firestore/query_spec.h"

#include <optional>

namespace cloud::local {

// The document after the write, or nullopt when it is deleted. `old` is the
// current document (nullopt: none). Throws Error("not-found") for an update
// of a missing document and Error("invalid-argument") for misplaced transforms.
std::optional<ValueMap> applyWrite(const std::optional<ValueMap>& old, const Write& write, Timestamp commitTime);

// The size the cloud counts for a stored document, and its largest.
constexpr qint64 kMaxDocumentSize = 1024 * 1024;
qint64 storedSize(const QString& path, const ValueMap& document);

// Checks a write's data without applying it (throws like applyWrite).
void validateWrite(const Write& write);

// What a set, merge or update writes: plain values by field path (a plain
// set: its top-level keys, transforms' places held by null), the fields it
// deletes, and the transforms, each in the data's order. Throws like applyWrite.
struct WritePlan {
    QList<std::pair<FieldPath, Value>> sets;
    QList<FieldPath> deletes;
    QList<std::pair<FieldPath, Sentinel>> transforms;
};
WritePlan planWrite(const Write& write);

} // namespace cloud::local
