#pragma once
// The request path of the cloud back end's REST clients (documents, accounts,
// files): the project's key in the X-Goog-Api-Key header, the signed-in
// account's token on request, one token refresh after a 401, and jittered
// retries after 429, 503, 504 or no answer.
//
//   cloud::rest::Call call;
//   call.request.method = "POST";
//   call.request.url = QUrl(base + ":runQuery");
//   call.request.body = json;
//   call.authorization = tokens;   // "Bearer <ID token>", refreshed after a 401
//   const velnor::http::Response answer = co_await client->send(call);
//
// Nothing here writes a request, an address, a key or a token anywhere: the
// failures it raises carry fixed texts only.
#include "cloud/core/error.h"
#include "common/http.h"

#include <chrono>
#include <functional>
#include <memory>

namespace cloud::rest {

using std::chrono::milliseconds;

// Pauses and randomness of the retries; tests put their own in place so that
// nothing waits on real time.
struct Timing {
    // default: a timer on the event loop. A pause given `until` ends at once,
    // inside that object's destruction, when it goes away.
    std::function<QCoro::Task<>(milliseconds, QPointer<QObject> until)> sleep;
    std::function<double()> random;                    // [0, 1); default: the system generator
    static Timing standard();
};

// Supplies the Authorization header's value for a call ("" when nobody is
// signed in). refresh = true after the service refused the last one.
class Authorizer {
public:
    virtual ~Authorizer() = default;
    virtual QCoro::Task<QByteArray> authorization(bool refresh) = 0;
};

struct Call {
    // With an owner (request.owner), the call fails as cancelled once the
    // owner is gone: what it is sending is aborted, no further try starts, and
    // with request.cancelAtOnce a pause between tries ends at once too.
    velnor::http::Request request;
    // Whether the call may be sent again after it may have reached the service
    // (no answer, 503, 504). A commit with an increment may not: applied twice,
    // it would count twice.
    bool resendable = true;
    std::shared_ptr<Authorizer> authorizer; // optional
};

// No answer from the service after every try (or after the one try a call
// that is not resendable gets). mayHaveArrived: the request may have been
// received and applied.
class NoAnswer : public Error {
public:
    NoAnswer(bool mayHaveArrived, velnor::http::HttpError::Kind kind);
    bool mayHaveArrived() const { return m_mayHaveArrived; }
    velnor::http::HttpError::Kind kind() const { return m_kind; }

private:
    bool m_mayHaveArrived;
    velnor::http::HttpError::Kind m_kind;
};

// The error member of a Google API answer: {"error": {"code", "message", "status"}}.
struct ApiError {
    int code = 0;
    QString status;  // "NOT_FOUND", "PERMISSION_DENIED", ... (empty when absent)
    QString message; // the service's own text; never shown for a mapped code
};
ApiError parseApiError(const QByteArray& body);

struct RetryPolicy {
    int tries = 5;
    milliseconds first{500};
    milliseconds cap{10000};
    milliseconds retryAfterCap{60000};
};

class RestClient {
public:
    explicit RestClient(QByteArray apiKey, Timing timing = Timing::standard(), RetryPolicy policy = {});

    // Sends the call and gives the answer, whatever its status, once no retry
    // is left or due. Throws NoAnswer.
    QCoro::Task<velnor::http::Response> send(Call call);

    const Timing& timing() const { return m_timing; }
    const RetryPolicy& policy() const { return m_policy; }
    const QByteArray& apiKey() const { return m_apiKey; }
    // The pause before try n + 1 (n >= 1), before jitter is applied.
    milliseconds backoff(int n) const;

private:
    QByteArray m_apiKey;
    Timing m_timing;
    RetryPolicy m_policy;
};

} // namespace cloud::rest
