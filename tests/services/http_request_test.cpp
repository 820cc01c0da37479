/*
 * Sends real requests through cloud::http::send to a small local server and checks both ends: the
 * answer that comes back and the request the server received. Each test sets up its own
 * HttpTestServer with a handler that makes the reply, and waits for the result with blockingWait.
 * An answer of any tested status is a normal result, while a request that gets none must throw an
 * HttpError, whose kind failureKind extracts. The servers are local objects and must stay alive
 * until the wait is over.
 */
#include "cloud/http/http.h"

#include "http_test_server.h"

#include "cloud/core/wait.h"

#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using cloud::http::HttpError;

namespace {

// Other exception types are not caught and fail the test by themselves.
HttpError::Kind failureKind(cloud::http::Request request)
{
    try {
        cloud::blockingWait(cloud::http::send(std::move(request)));
    } catch (const HttpError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    // Reached only after the failure is recorded. No test here expects Status, so the caller's
    // comparison fails as well.
    return HttpError::Kind::Status;
}

} // namespace

TEST(HttpRequest, AnswersOfEveryStatusComeBackWithTheirBody)
{
    HttpTestServer server([](const HttpTestServer::Request& r) {
        // The path chooses the status: "/404" without its slash becomes 404.
        return HttpTestServer::Reply{r.path.mid(1).toInt(), "answer " + r.path};
    });
    for (int status : {200, 201, 401, 404, 500}) {
        cloud::http::Request request;
        request.url = QUrl(server.url(QStringLiteral("/%1").arg(status)));
        const auto answer = cloud::blockingWait(cloud::http::send(request));
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.body, "answer /" + QByteArray::number(status));
        EXPECT_EQ(answer.header("content-type"), "application/json");
    }
}

TEST(HttpRequest, SendsMethodHeadersAndBody)
{
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, "{}"}; });
    cloud::http::Request request;
    request.method = "POST";
    request.url = QUrl(server.url("/v1/things:do"));
    request.headers = {{"Content-Type", "application/json"}, {"X-Key", "k1"}};
    request.body = R"({"a":1})";
    cloud::blockingWait(cloud::http::send(request));

    // An assertion that stops the test, since first() must not be called on an empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& got = server.requests().first();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/v1/things:do");
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_EQ(got.header("X-Key"), "k1");
    EXPECT_EQ(got.body, R"({"a":1})");
}

TEST(HttpRequest, StreamsABodyFileWithItsLengthAndReportsProgress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    // 3 MiB, 3145728 bytes, left unset until the loop below fills them.
    QByteArray content(3 * 1024 * 1024, Qt::Uninitialized);
    // 7 is odd, so the bytes run through all 256 values before they repeat; a piece that is lost
    // or moved is likely to show.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing writes out what is still buffered, so the request reads the whole file.
    f.close();

    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Reply{201, ""}; });
    QList<std::pair<qint64, qint64>> progress;
    cloud::http::Request request;
    request.method = "PUT";
    request.url = QUrl(server.url("/zone/file.bin"));
    request.bodyFile = path;
    request.onUploadProgress = [&progress](qint64 sent, qint64 total) { progress.append({sent, total}); };
    EXPECT_EQ(cloud::blockingWait(cloud::http::send(request)).status, 201);

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Content-Length"), QByteArray::number(content.size()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(server.requests().first().body == content);
    ASSERT_FALSE(progress.isEmpty());
    // The last report must say that everything was sent; the ones before it may stop at any amount
    // but must name the same total.
    EXPECT_EQ(progress.last(), (std::pair<qint64, qint64>{content.size(), content.size()}));
    for (const auto& [sent, total] : progress)
        EXPECT_EQ(total, content.size());
}

TEST(HttpRequest, FailuresWithoutAnAnswerAreTyped)
{
    HttpTestServer silent([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, {}, true}; });
    cloud::http::Request held;
    held.url = QUrl(silent.url("/slow"));
    // The server gives no answer, so this limit is what ends the request.
    held.timeout = std::chrono::milliseconds(300);
    EXPECT_EQ(failureKind(held), HttpError::Kind::Timeout);

    quint16 closedPort = 0;
    {
        // The inner scope closes this server before its port is used, which leaves a port that was
        // free to bind a moment ago and has no listener.
        HttpTestServer gone;
        closedPort = QUrl(gone.base()).port();
    }
    cloud::http::Request refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    EXPECT_EQ(failureKind(refused), HttpError::Kind::Transport);

    cloud::http::Request missingFile;
    missingFile.method = "PUT";
    missingFile.url = QUrl(silent.url("/x"));
    // The server would not answer here either, and no timeout is set, so the error has to come
    // from opening the file.
    missingFile.bodyFile = QStringLiteral("/nonexistent/file.bin");
    EXPECT_EQ(failureKind(missingFile), HttpError::Kind::File);
}

TEST(HttpRequest, DestroyingTheOwnerCancelsTheRequest)
{
    HttpTestServer silent([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, {}, true}; });
    // Allocated with new because the timer below has it deleted through deleteLater.
    auto* owner = new QObject;
    cloud::http::Request request;
    request.url = QUrl(silent.url("/held"));
    request.owner = owner;
    // The delay lets the request start first. The timer fires while blockingWait is waiting, so
    // that wait has to keep events running.
    QTimer::singleShot(100, owner, [owner] { owner->deleteLater(); });
    EXPECT_EQ(failureKind(request), HttpError::Kind::Cancelled);
}
