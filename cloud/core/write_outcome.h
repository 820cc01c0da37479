#pragma once
// A store write whose answer never came: the request went out, so the change
// may have been saved. It is the store's "unavailable" failure with a type of
// its own, kept as the failure is passed on through awaits and rethrows, so
// that a caller can tell it from a write that certainly was not made and never
// simply sends again a change that would count twice.
#include "cloud/core/error.h"

#include <exception>

namespace cloud {

class WriteOutcomeUnknown : public Error {
public:
    WriteOutcomeUnknown();
};

// Whether the failure caught is a write that may have been applied.
bool mayHaveBeenApplied(const std::exception& failure);

} // namespace cloud
