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

// Checks a write's data without applying it (throws like applyWrite).
void validateWrite(const Write& write);

} // namespace cloud::local
