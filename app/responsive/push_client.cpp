/*
 * Answers every permission request with Authorized, whatever the options, and fails every token
 * request.
 */
#include "responsive/push_client.h"

#include "cloud/core/error.h"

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
    throw cloud::Error(QStringLiteral("messaging/unavailable"),
                       QStringLiteral("Push messaging is not available on this platform."));
    // Never reached, but it makes this function a coroutine, so the error travels through the task
    // to whoever awaits it.
    co_return QString();
}
