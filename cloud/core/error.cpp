/*
 * Builds store failures under the "firestore" label and marks, by its own type, the write whose
 * outcome is not known.
 */
#include "cloud/core/error.h"
#include "cloud/core/write_outcome.h"

namespace cloud {

Error storeError(const QString& code, const QString& message)
{
    return Error(code, message, QStringLiteral("firestore"));
}

WriteOutcomeUnknown::WriteOutcomeUnknown()
    : Error(QStringLiteral("unavailable"),
            QStringLiteral("The cloud project did not answer; the change may have been saved. Check before trying "
                           "again."),
            QStringLiteral("firestore"))
{
}

bool mayHaveBeenApplied(const std::exception& failure)
{
    // The type decides, not the code: another Error with code "unavailable" gives false.
    return dynamic_cast<const WriteOutcomeUnknown*>(&failure) != nullptr;
}

} // namespace cloud
