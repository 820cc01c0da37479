#include "cloud/core/error.h"

namespace cloud {

Error storeError(const QString& code, const QString& message)
{
    return Error(code, message, QStringLiteral("firestore"));
}

} // namespace cloud
