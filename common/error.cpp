/*
 * Formats a failure's printed text as UTF-8, keeping the scope out of code().
 */
#include "common/error.h"

namespace velnor {
namespace {
std::string printed(const QString& code, const QString& message, const QString& scope)
{
    const QString full = scope.isEmpty() ? code : scope + QLatin1Char('/') + code;
    return QString(QLatin1Char('[') + full + QStringLiteral("] ") + message).toStdString();
}
} // namespace

// The base is initialized first, so printed() reads code and message before they are moved.
Error::Error(QString code, QString message, QString scope)
    : std::runtime_error(printed(code, message, scope))
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

} // namespace velnor
