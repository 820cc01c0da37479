/*
 * Obtains access tokens for service accounts and reuses them while they last.
 * TokenSource::accessToken looks in m_tokens, then joins a request already under way in m_pending,
 * and otherwise calls requestAccessToken, which signs an assertion and posts it. Both maps are
 * keyed by the account's cacheKey and have no lock, so calls on one TokenSource must not run on
 * several threads at once.
 */
#include "cloud/messaging/access_token.h"

#include "cloud/core/error.h"
#include "common/http.h"
#include "cloud/messaging/jwt.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace cloud::messaging {

QStringList pushScopes()
{
    return {QStringLiteral("https://www.googleapis.com/auth/userinfo.email"),
            QStringLiteral("https://www.googleapis.com/auth/firebase.database"),
            QStringLiteral("https://www.googleapis.com/auth/firebase.messaging")};
}

// The account and scopes are taken by value because the coroutine outlives the call expression and
// any temporaries in it.
QCoro::Task<AccessToken> requestAccessToken(ServiceAccount account, QStringList scopes, qint64 nowSeconds,
                                            std::chrono::milliseconds timeout)
{
    const QByteArray assertion = makeAssertion(account, scopes, nowSeconds);
    velnor::http::Request request;
    request.method = "POST";
    request.url = QUrl(account.tokenUri);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = "grant_type=" + QUrl::toPercentEncoding(QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer"))
        + "&assertion=" + QUrl::toPercentEncoding(QString::fromLatin1(assertion));
    request.timeout = timeout;
    const velnor::http::Response answer = co_await velnor::http::send(std::move(request));

    // A body that is not JSON becomes an empty object, so the lookups below give empty strings
    // instead of failing.
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    if (answer.status != 200) {
        // Only the endpoint's error fields are kept, never the whole answer.
        QString why = body.value(QLatin1String("error")).toString();
        const QString description = body.value(QLatin1String("error_description")).toString();
        if (!description.isEmpty())
            why += (why.isEmpty() ? QString() : QStringLiteral(": ")) + description;
        throw velnor::http::HttpError(velnor::http::HttpError::Kind::Status,
                              QStringLiteral("The token request was refused with status %1%2")
                                  .arg(answer.status)
                                  .arg(why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')),
                              answer.status);
    }
    AccessToken token;
    token.token = body.value(QLatin1String("access_token")).toString();
    // Counted from before the request was sent, so a slow answer makes the expiry early, not late.
    // Without expires_in the token counts as expired at once and is not reused.
    token.expiresAt = nowSeconds + body.value(QLatin1String("expires_in")).toInteger(0);
    if (token.token.isEmpty())
        throw Error(QStringLiteral("messaging/invalid-token-response"),
                    QStringLiteral("The token endpoint answered without an access token."));
    co_return token;
}

TokenSource::TokenSource(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentSecsSinceEpoch(); };
}

void TokenSource::clear()
{
    // A request under way is not stopped and still stores its token when it ends.
    m_tokens.clear();
}

TokenSource& TokenSource::shared()
{
    static TokenSource source;
    return source;
}

QCoro::Task<QString> TokenSource::accessToken(ServiceAccount account)
{
    const QString key = account.cacheKey();
    const qint64 now = m_clock();
    const auto cached = m_tokens.constFind(key);
    // With an expiry of 4600 and the margin of 60, the token is reused up to second 4539; at 4540
    // a new one is requested.
    if (cached != m_tokens.constEnd() && cached->expiresAt - kRefreshMarginSeconds > now) {
        const QString token = cached->token;
        co_return token;
    }

    std::shared_ptr<Pending> inFlight = m_pending.value(key);
    if (inFlight) {
        // finished is emitted once, so waiting after it would never end. The shared_ptr keeps the
        // waiter alive once the map entry is gone.
        if (!inFlight->done)
            co_await qCoro(&inFlight->waiter, &detail::TokenWaiter::finished);
        if (inFlight->failure)
            std::rethrow_exception(inFlight->failure);
        const QString shared = inFlight->token;
        co_return shared;
    }

    auto pending = std::make_shared<Pending>();
    // Entered before the first suspension, so that callers arriving during the request find it.
    m_pending.insert(key, pending);
    try {
        const QStringList scopes = pushScopes();
        const AccessToken token = co_await requestAccessToken(account, scopes, now);
        m_tokens.insert(key, token);
        pending->token = token.token;
    } catch (...) {
        // Kept instead of thrown here, so that the entry is removed and the waiters are woken on
        // failure too.
        pending->failure = std::current_exception();
    }
    // The result is complete and the entry removed before the signal, because waiters may resume
    // inside the emit. One that asks again then finds the cached token or, after a failure, starts
    // a new request.
    pending->done = true;
    m_pending.remove(key);
    Q_EMIT pending->waiter.finished();
    if (pending->failure)
        std::rethrow_exception(pending->failure);
    // A copy: this compiler moves from a member named in co_return, which would
    // empty the token the waiters are about to read.
    const QString token = pending->token;
    co_return token;
}

} // namespace cloud::messaging
