#pragma once
// The one request path of the program: every HTTP call goes through send(),
// on the process's network manager, on the UI thread.
//
//   velnor::http::Request put;
//   put.method = "PUT";
//   put.url = QUrl(address);
//   put.headers = {{"AccessKey", key}};
//   put.bodyFile = localFile;            // streamed, never read whole
//   const velnor::http::Response answer = co_await velnor::http::send(put);
//
// Any answer with an HTTP status is returned as it is, whatever the status;
// the caller decides what counts as success. A request that gets no answer
// fails with HttpError: the transport's error, a timeout (no bytes moved
// for `timeout`, or the whole request longer than `totalTimeout`), the
// cancellation when the request's owner is destroyed, or an answer larger
// than `maxBodyBytes` (nothing of it is kept). Requests and answers are never
// written to the log.
#include "common/error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace velnor::http {

using Header = std::pair<QByteArray, QByteArray>;

// The answer size a request takes unless it says otherwise.
inline constexpr qint64 kDefaultMaxBodyBytes = 64LL * 1024 * 1024;

struct Request {
    QByteArray method = "GET";
    QUrl url;
    QList<Header> headers;
    QByteArray body;
    // When set, the body is streamed from this file instead of `body`.
    QString bodyFile;
    // The request fails when no byte has moved in either direction for this long.
    std::chrono::milliseconds timeout{30000};
    // When above zero, the request fails once it has run this long, moving or not.
    std::chrono::milliseconds totalTimeout{0};
    // The largest answer body taken; a larger one fails the request.
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
    // Whether redirects to an address no less safe are followed (else the
    // redirect is the answer).
    bool followRedirects = false;
    // Upload progress: bytes sent so far and the total (only events with a known total).
    std::function<void(qint64 sent, qint64 total)> onUploadProgress;
    // When set, destroying this object aborts the request (it then fails as cancelled).
    QPointer<QObject> owner;
    // Whether that failure reaches the awaiting coroutine at once, inside the
    // owner's destruction, instead of from the event loop: for an owner whose
    // holder goes away with it (a store ending its polls), so that nothing is
    // left waiting for an event loop that may not run again. Never for a
    // widget: it announces its destruction while pointers to it still hold.
    bool cancelAtOnce = false;
};

struct Response {
    int status = 0;
    QByteArray body;
    QList<Header> headers;

    // The first header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray& name) const;
};

class HttpError : public Error {
public:
    enum class Kind {
        Transport, // no answer: connection refused, host not found, TLS, ...
        Timeout,   // nothing moved for the request's timeout
        Cancelled, // the owner went away
        Status,    // an answer whose status the caller does not accept
        File,      // the body file cannot be read
        TooLarge,  // the answer is larger than the request takes
    };

    HttpError(Kind kind, QString message, std::optional<int> status = std::nullopt,
              QNetworkReply::NetworkError networkError = QNetworkReply::NoError);

    Kind kind() const { return m_kind; }
    std::optional<int> status() const { return m_status; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }

private:
    Kind m_kind;
    std::optional<int> m_status;
    QNetworkReply::NetworkError m_networkError;
};

QCoro::Task<Response> send(Request request);

} // namespace velnor::http
