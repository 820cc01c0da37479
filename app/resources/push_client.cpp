/*
 * Answers for push messaging where there is none: permission is granted without asking, and the
 * other requests throw through one helper.
 */
#include "resources/push_client.h"

#include "cloud/core/error.h"

namespace {

[[noreturn]] void unavailable()
{
    throw cloud::Error(QStringLiteral("messaging/unavailable"),
                       QStringLiteral("Push messaging is not available on this platform."));
}

} // namespace

PushClient& PushClient::instance()
{
    static PushClient client;
    return client;
}

QCoro::Task<PushClient::AuthorizationStatus> PushClient::requestPermission(bool, bool, bool, bool, bool, bool, bool)
{
    co_return AuthorizationStatus::Authorized;
}

QCoro::Task<QString> PushClient::getToken()
{
    unavailable();
    // Not reached, but it makes this a coroutine, so the error arrives when the task is awaited
    // rather than at the call.
    co_return QString();
}

QCoro::Task<std::optional<RemoteMessage>> PushClient::getInitialMessage()
{
    unavailable();
    co_return std::nullopt;
}

void PushClient::onBackgroundMessage(BackgroundHandler)
{
    unavailable();
}
