/*
 * Turns one PushMessage into an HTTP request, sends it and hands back the answer without judging
 * its status. The message is taken by value, so it stays alive while the coroutine is suspended.
 */
#include "cloud/messaging/push_sender.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cloud::messaging {

QCoro::Task<velnor::http::Response> sendPushRequest(PushMessage message)
{
    QString host = message.sendHost.trimmed();
    // A host ending in "//" loses both slashes, so the path added below starts with a single one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QJsonObject notification{{QStringLiteral("body"), message.body}, {QStringLiteral("title"), message.title}};
    const QJsonObject inner{{QStringLiteral("token"), message.deviceToken},
                            {QStringLiteral("notification"), notification}};
    const QJsonObject payload{{QStringLiteral("message"), inner}};

    velnor::http::Request request;
    request.method = "POST";
    request.url = QUrl(host + QStringLiteral("/v1/projects/")
                       + QString::fromLatin1(QUrl::toPercentEncoding(message.projectId))
                       + QStringLiteral("/messages:send"));
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + message.accessToken.toUtf8()}};
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    request.timeout = message.timeout;
    const velnor::http::Response answer = co_await velnor::http::send(std::move(request));
    co_return answer;
}

} // namespace cloud::messaging
