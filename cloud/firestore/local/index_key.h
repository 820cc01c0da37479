#pragma once
// Order-preserving encoding of values for the field indexes: comparing two
// encodings byte by byte gives the store's order of the values
// (compareValues), and equal values get equal encodings. Every encoding is
// prefix-free, so lists and maps can be encoded element after element.
#include "cloud/core/value.h"

namespace cloud::local {

QByteArray indexKey(const Value& value);

// The first byte of every encoding of a value of v's kind, and the first
// byte past them: [kindStart(v), kindEnd(v)) bounds all values of that kind.
QByteArray kindStart(const Value& v);
QByteArray kindEnd(const Value& v);

} // namespace cloud::local
