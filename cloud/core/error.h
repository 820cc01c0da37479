#pragma once
// The one failure type of the cloud layer. A failure carries a code ("not-found",
// "auth/wrong-password", "storage/object-not-found", ...) and a message; what()
// reads as the cloud services print their failures: "[code] message". It is the
// program's own failure type (common/error.h), which the request path throws too.
#include "common/error.h"

namespace cloud {

using Error = velnor::Error;

// Store failures ("[firestore/<code>] message").
Error storeError(const QString& code, const QString& message);

} // namespace cloud
