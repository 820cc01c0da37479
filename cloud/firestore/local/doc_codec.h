#pragma once
// Compact binary form of a document's fields, as kept in the local project.
#include "cloud/core/value.h"

namespace cloud::local {

QByteArray encodeDocument(const ValueMap& data);
// Throws Error("data-loss") for bytes that are not an encoded document.
ValueMap decodeDocument(const QByteArray& bytes);

} // namespace cloud::local
