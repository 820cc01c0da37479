#pragma once
// OAuth 2.0 access tokens of a service account: a signed assertion is sent to
// the account's token endpoint, and the token it answers is kept until shortly
// before it expires, so that a burst of push messages asks only once. Tokens
// are never written to the log.
#include "cloud/messaging/service_account.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace cloud::messaging {

// The scopes the push sender asks for: the user's e-mail address, the
// realtime database and cloud messaging.
QStringList pushScopes();

struct AccessToken {
    QString token;
    qint64 expiresAt = 0; // seconds since the epoch
};

// One token request: POST of the signed assertion to the account's token
// endpoint as a form ("grant_type" jwt-bearer, "assertion"). Throws an
// velnor::http::HttpError when the endpoint gives no answer or refuses (status other
// than 200), Error("messaging/invalid-token-response") for an answer without a token.
QCoro::Task<AccessToken> requestAccessToken(ServiceAccount account, QStringList scopes, qint64 nowSeconds,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(30));

namespace detail {
class TokenWaiter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};
} // namespace detail

class TokenSource {
public:
    using Clock = std::function<qint64()>; // seconds since the epoch

    // A token is asked for again this long before it expires.
    static constexpr qint64 kRefreshMarginSeconds = 60;

    explicit TokenSource(Clock clock = {});

    // The account's cached token while it has more than the margin left, else
    // a new one; concurrent callers share one request. Failures reach every caller.
    QCoro::Task<QString> accessToken(ServiceAccount account);
    void clear();

    // The process's source, on the system clock.
    static TokenSource& shared();

private:
    struct Pending {
        detail::TokenWaiter waiter;
        bool done = false;
        QString token;
        std::exception_ptr failure;
    };

    Clock m_clock;
    QHash<QString, AccessToken> m_tokens;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
};

} // namespace cloud::messaging
