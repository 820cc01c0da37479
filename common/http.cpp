#include "common/http.h"

#include "common/network.h"
#include "common/resume_once.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace velnor::http {
namespace {

QString codeOf(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::Transport: return QStringLiteral("http/transport");
    case HttpError::Kind::Timeout: return QStringLiteral("http/timeout");
    case HttpError::Kind::Cancelled: return QStringLiteral("http/cancelled");
    case HttpError::Kind::Status: return QStringLiteral("http/status");
    case HttpError::Kind::File: return QStringLiteral("http/file");
    case HttpError::Kind::TooLarge: return QStringLiteral("http/too-large");
    }
    return QStringLiteral("http/unknown");
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

struct Outcome {
    bool timedOut = false;
    bool cancelled = false;
    bool tooLarge = false;
    bool gone = false; // the reply was deleted before it finished
};

// Waits for the reply to finish. The coroutine resumes from the event loop,
// or, with `atOnce`, directly when the owner goes away (the reply is then
// aborted and the outcome says cancelled). It also resumes directly when the
// reply is deleted unfinished: its manager deletes the replies it still has
// when it goes away (at the latest with the application), and nothing would
// ever finish them.
class ReplyFinished {
public:
    ReplyFinished(QNetworkReply* reply, QObject* owner, bool atOnce, std::shared_ptr<Outcome> outcome)
        : m_reply(reply), m_owner(owner), m_atOnce(atOnce), m_outcome(std::move(outcome))
    {
    }
    // A frame destroyed while it waits must not be resumed by the reply's end.
    ~ReplyFinished() { QObject::disconnect(m_gone); }

    bool await_ready() const noexcept { return m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        const velnor::ResumeOnce resume(waiting);
        QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume, Qt::QueuedConnection);
        m_gone = QObject::connect(m_reply, &QObject::destroyed, [outcome = m_outcome, resume] {
            outcome->gone = true;
            resume();
        });
        if (m_owner) {
            QObject::connect(m_owner, &QObject::destroyed, m_reply,
                             [reply = m_reply, outcome = m_outcome, atOnce = m_atOnce, resume] {
                                 outcome->cancelled = true;
                                 reply->abort();
                                 if (atOnce)
                                     resume();
                             });
        }
    }

    void await_resume() const noexcept {}

private:
    QNetworkReply* m_reply;
    QPointer<QObject> m_owner;
    bool m_atOnce;
    std::shared_ptr<Outcome> m_outcome;
    QMetaObject::Connection m_gone;
};

} // namespace

QByteArray Response::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpError::HttpError(Kind kind, QString message, std::optional<int> status, QNetworkReply::NetworkError networkError)
    : Error(codeOf(kind), std::move(message)), m_kind(kind), m_status(status), m_networkError(networkError)
{
}

QCoro::Task<Response> send(Request request)
{
    QNetworkRequest nr(request.url);
    // Answers come back as they are; a redirect is the caller's business
    // unless the caller asks for safe ones to be followed.
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                            : QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        nr.setRawHeader(name, value);

    QNetworkAccessManager* manager = velnor::networkManager();
    QNetworkReply* reply = nullptr;
    if (!request.bodyFile.isEmpty()) {
        auto file = std::make_unique<QFile>(request.bodyFile);
        if (!file->open(QIODevice::ReadOnly))
            throw HttpError(HttpError::Kind::File,
                            QStringLiteral("The file to send cannot be read: %1").arg(request.bodyFile));
        nr.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = manager->sendCustomRequest(nr, request.method, file.get());
        file.release()->setParent(reply); // read by the reply while it sends, freed with it
    } else if (!request.body.isEmpty()) {
        reply = manager->sendCustomRequest(nr, request.method, request.body);
    } else {
        reply = manager->sendCustomRequest(nr, request.method);
    }
    std::unique_ptr<QNetworkReply, DeleteLater> owned(reply);

    auto outcome = std::make_shared<Outcome>();
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(request.timeout);
    QObject::connect(idle, &QTimer::timeout, reply, [reply, outcome] {
        outcome->timedOut = true;
        reply->abort();
    });
    auto moved = [idle] { idle->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, idle, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, idle, moved);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, idle, moved);
    if (request.totalTimeout.count() > 0) {
        QTimer::singleShot(request.totalTimeout, reply, [reply, outcome] {
            outcome->timedOut = true;
            reply->abort();
        });
    }
    // An answer that announces or brings more than the cap is cut off at once.
    const qint64 cap = request.maxBodyBytes;
    auto tooLarge = [reply, outcome, cap](qint64 received, qint64 total) {
        if (outcome->tooLarge || (received <= cap && total <= cap))
            return;
        outcome->tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, tooLarge);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            tooLarge(0, length.toLongLong());
    });
    if (request.onUploadProgress) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [progress = request.onUploadProgress](qint64 sent, qint64 total) {
                             if (total > 0)
                                 progress(sent, total);
                         });
    }
    idle->start();

    co_await ReplyFinished(reply, request.owner.data(), request.cancelAtOnce, outcome);
    if (outcome->gone) {
        (void)owned.release(); // deleted already, with its timers
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("The request was cancelled."));
    }
    idle->stop();

    if (outcome->cancelled)
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("The request was cancelled."));
    if (outcome->tooLarge)
        throw HttpError(HttpError::Kind::TooLarge,
                        QStringLiteral("The answer is larger than %1 bytes.").arg(request.maxBodyBytes));
    if (outcome->timedOut)
        throw HttpError(HttpError::Kind::Timeout,
                        QStringLiteral("No answer within %1 ms.").arg(qint64(request.timeout.count())),
                        std::nullopt, QNetworkReply::TimeoutError);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw HttpError(HttpError::Kind::Transport, reply->errorString(), std::nullopt, reply->error());

    Response response;
    response.status = status.toInt();
    response.body = reply->readAll();
    if (response.body.size() > request.maxBodyBytes) // an answer whose size came only at its end
        throw HttpError(HttpError::Kind::TooLarge,
                        QStringLiteral("The answer is larger than %1 bytes.").arg(request.maxBodyBytes));
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    co_return response;
}

} // namespace velnor::http
