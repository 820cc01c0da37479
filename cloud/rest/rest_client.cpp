/*
 * Sends a REST call in a loop of tries: the request is copied, given its key and token headers and
 * sent, and the outcome is returned, thrown or followed by a pause and another try. One token
 * refresh after a 401 stands outside the count of tries. When the request's owner goes away during
 * a pause, the loop notices it before the next try and fails as cancelled. It works on copies of
 * the client's fields, so it may outlive the client.
 */
#include "cloud/rest/rest_client.h"

#include "cloud/core/value_json.h"
#include "common/resume_once.h"

#include <QCoro/QCoroTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>

namespace cloud::rest {
namespace {

// Resumes the awaiting coroutine when the timer fires or, at once, when
// `until` is destroyed.
class TimerOrGone {
public:
    TimerOrGone(QTimer& timer, QObject* until) : m_timer(timer), m_until(until) {}

    bool await_ready() const noexcept { return !m_until; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Both signals may come, but a coroutine may be resumed from one suspension just once, so
        // both connections get copies of the same guard.
        const velnor::ResumeOnce resume(waiting);
        // The timer is the context object of both connections: it lives in timerSleep's frame, so
        // they end with the pause and a later destruction of the watched object reaches nobody.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, resume);
        QObject::connect(m_until, &QObject::destroyed, &m_timer, resume);
    }

    void await_resume() const noexcept {}

private:
    QTimer& m_timer;
    QPointer<QObject> m_until;
};

QCoro::Task<> timerSleep(milliseconds delay, QPointer<QObject> until)
{
    if (!until) {
        co_await QCoro::sleepFor(delay);
        co_return;
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await TimerOrGone(timer, until.data());
}

double systemRandom() { return QRandomGenerator::global()->generateDouble(); }

// A request that never left this machine cannot have been applied.
bool neverSent(const velnor::http::HttpError& e)
{
    switch (e.networkError()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError: return true;
    default: return false;
    }
}

// Doubles from the first pause up to the cap: the default policy gives 500, 1000, 2000, 4000 and
// 8000 ms for n = 1 to 5, then 10000. Stopping at the cap also keeps a large n from overflowing
// the product.
milliseconds backoffOf(const RetryPolicy& policy, int n)
{
    qint64 ms = policy.first.count();
    for (int i = 1; i < n && ms < policy.cap.count(); ++i)
        ms *= 2;
    return milliseconds(std::min<qint64>(ms, policy.cap.count()));
}

bool isBusy(int status) { return status == 429 || status == 503 || status == 504; }

std::optional<milliseconds> retryAfter(const velnor::http::Response& r)
{
    bool ok = false;
    const qint64 seconds = r.header("Retry-After").trimmed().toLongLong(&ok);
    // A Retry-After in its date form is no number, so the ordinary backoff applies; 0 is accepted
    // and means no wait.
    if (!ok || seconds < 0)
        return std::nullopt;
    return milliseconds(seconds * 1000);
}

} // namespace

Timing Timing::standard() { return Timing{&timerSleep, &systemRandom}; }

NoAnswer::NoAnswer(bool mayHaveArrived, velnor::http::HttpError::Kind kind)
    : Error(QStringLiteral("unavailable"), QStringLiteral("The service did not answer.")),
      m_mayHaveArrived(mayHaveArrived), m_kind(kind)
{
}

ApiError parseApiError(const QByteArray& body)
{
    ApiError out;
    try {
        const json::Node root = json::parse(body);
        const json::Node* error = root.member(QStringLiteral("error"));
        if (!error)
            return out;
        if (const json::Node* c = error->member(QStringLiteral("code")); c && c->kind == json::Node::Kind::Integer)
            out.code = int(c->integer);
        if (const json::Node* s = error->member(QStringLiteral("status")); s && s->kind == json::Node::Kind::Text)
            out.status = s->text;
        if (const json::Node* m = error->member(QStringLiteral("message")); m && m->kind == json::Node::Kind::Text)
            out.message = m->text;
    } catch (const json::Error&) {
    }
    return out;
}

RestClient::RestClient(QByteArray apiKey, Timing timing, RetryPolicy policy)
    : m_apiKey(std::move(apiKey)), m_timing(std::move(timing)), m_policy(policy)
{
    if (!m_timing.sleep)
        m_timing.sleep = &timerSleep;
    if (!m_timing.random)
        m_timing.random = &systemRandom;
}

milliseconds RestClient::backoff(int n) const { return backoffOf(m_policy, n); }

QCoro::Task<velnor::http::Response> RestClient::send(Call call)
{
    // Copies: nothing below touches the client once the first pause began.
    const QByteArray apiKey = m_apiKey;
    const Timing timing = m_timing;
    const RetryPolicy policy = m_policy;
    const QPointer<QObject> owner = call.request.owner;
    // Remembered at the start because a null QPointer alone cannot tell an owner that is gone from
    // a call that had none.
    const bool owned = !owner.isNull();
    const auto ownerGone = [&owner, owned] { return owned && owner.isNull(); };
    const auto cancelled = [] {
        return velnor::http::HttpError(velnor::http::HttpError::Kind::Cancelled,
                                       QStringLiteral("The request was cancelled."));
    };
    const QPointer<QObject> wake = call.request.cancelAtOnce ? owner : QPointer<QObject>();
    const auto pause = [timing, policy](int n) {
        const double jitter = 0.5 + 0.5 * timing.random(); // half to full pause
        return milliseconds(qint64(double(backoffOf(policy, n).count()) * jitter));
    };

    bool refreshed = false;
    for (int attempt = 1;; ++attempt) {
        if (ownerGone()) // during a pause or a token refresh
            throw cancelled();
        // A fresh copy for this try; headers appended to call.request itself would pile up with
        // repeated tries.
        velnor::http::Request request = call.request;
        if (!apiKey.isEmpty())
            request.headers.append({"X-Goog-Api-Key", apiKey});
        if (call.authorizer) {
            const QByteArray value = co_await call.authorizer->authorization(false);
            if (!value.isEmpty())
                request.headers.append({"Authorization", value});
            if (ownerGone())
                throw cancelled();
        }
        // C++ allows no co_await inside a catch block, so the failure is carried out of it and the
        // pause happens below.
        std::optional<velnor::http::Response> answer;
        std::optional<velnor::http::HttpError> failure;
        try {
            answer = co_await velnor::http::send(request);
        } catch (const velnor::http::HttpError& e) {
            if (e.kind() == velnor::http::HttpError::Kind::Cancelled || e.kind() == velnor::http::HttpError::Kind::File)
                throw;
            failure = e;
        }
        const bool last = attempt >= policy.tries;
        if (failure) {
            const bool unsent = neverSent(*failure);
            // A call that is not resendable still gets another try after a refused connection, but
            // after a timeout it ends here with mayHaveArrived true.
            if (last || (!call.resendable && !unsent))
                throw NoAnswer(!unsent, failure->kind());
            co_await timing.sleep(pause(attempt), wake);
            continue;
        }
        // A second 401 skips this branch and is returned as the answer, so a refused account
        // cannot loop here.
        if (answer->status == 401 && call.authorizer && !refreshed) {
            refreshed = true;
            const QByteArray value = co_await call.authorizer->authorization(true);
            if (!value.isEmpty()) {
                --attempt; // the refresh is not a retry
                continue;
            }
            co_return *answer;
        }
        // A 429 was refused before it was applied; 503 and 504 may have been applied.
        if (isBusy(answer->status) && !last && (call.resendable || answer->status == 429)) {
            const std::optional<milliseconds> after = retryAfter(*answer);
            // The service's own wait is used without jitter: with the default cap, 120 seconds
            // become 60.
            co_await timing.sleep(after ? std::min(*after, policy.retryAfterCap) : pause(attempt), wake);
            continue;
        }
        // A busy status on the last try is returned too, so callers must check the status
        // themselves.
        co_return *answer;
    }
}

} // namespace cloud::rest
