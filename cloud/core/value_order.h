#pragma once
// The store's ordering of values: by kind first (null < boolean < number <
// timestamp < text < bytes < reference < list < map), then by value. Integers
// and reals are one kind here and compare by value (NaN before every other
// number); text compares by UTF-8 bytes (code points); maps by their sorted
// keys, then values.
#include "cloud/core/value.h"

namespace cloud {

int typeRank(const Value& v);

// <0, 0 or >0.
int compareValues(const Value& a, const Value& b);
int compareText(const QString& a, const QString& b); // UTF-8 byte order

// Equality as the store sees it (integer 1 equals real 1.0; map key order ignored).
inline bool storeEquals(const Value& a, const Value& b) { return compareValues(a, b) == 0; }

} // namespace cloud
