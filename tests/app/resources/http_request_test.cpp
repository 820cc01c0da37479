/*
 * Exercises velnor::http::send over loopback connections and pins down which outcomes come back as
 * an answer and which are thrown as a typed HttpError. Each test fills in a Request, runs the send
 * to its end with cloud::blockingWait, then checks the answer or what the server recorded. An
 * error status such as 404 still counts as an answer, while a timeout, a refused connection, a
 * missing body file, a destroyed owner and an oversized body are errors.
 */
#include "common/http.h"

#include "http_test_server.h"

#include "cloud/core/wait.h"

#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using velnor::http::HttpError;

namespace {

// Runs the request to its end and hands back the kind of the HttpError it threw. A request that
// succeeds is recorded as a test failure, and the Status returned then differs from the kinds the
// callers expect, so their comparison fails too. Exceptions of other types pass through to the
// test.
HttpError::Kind failureKind(velnor::http::Request request)
{
    try {
        cloud::blockingWait(velnor::http::send(std::move(request)));
    } catch (const HttpError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    return HttpError::Kind::Status;
}

} // namespace

TEST(HttpRequest, AnswersOfEveryStatusComeBackWithTheirBody)
{
    HttpTestServer server([](const HttpTestServer::Request& r) {
        // The path picks the status: /404 becomes 404 once the slash is cut off, and the body is
        // then "answer /404".
        return HttpTestServer::Reply{r.path.mid(1).toInt(), "answer " + r.path};
    });
    for (int status : {200, 201, 401, 404, 500}) {
        velnor::http::Request request;
        request.url = QUrl(server.url(QStringLiteral("/%1").arg(status)));
        const auto answer = cloud::blockingWait(velnor::http::send(request));
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.body, "answer /" + QByteArray::number(status));
        EXPECT_EQ(answer.header("content-type"), "application/json");
    }
}

TEST(HttpRequest, SendsMethodHeadersAndBody)
{
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, "{}"}; });
    velnor::http::Request request;
    request.method = "POST";
    request.url = QUrl(server.url("/v1/things:do"));
    request.headers = {{"Content-Type", "application/json"}, {"X-Key", "k1"}};
    request.body = R"({"a":1})";
    cloud::blockingWait(velnor::http::send(request));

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
    QByteArray content(3 * 1024 * 1024, Qt::Uninitialized);
    // Byte i holds the low eight bits of i * 7, so byte 37 (259) holds 3. The pattern runs through
    // all 256 byte values before it repeats, so zeros and other binary bytes have to survive the
    // upload.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Reply{201, ""}; });
    QList<std::pair<qint64, qint64>> progress;
    velnor::http::Request request;
    request.method = "PUT";
    request.url = QUrl(server.url("/zone/file.bin"));
    request.bodyFile = path;
    request.onUploadProgress = [&progress](qint64 sent, qint64 total) { progress.append({sent, total}); };
    EXPECT_EQ(cloud::blockingWait(velnor::http::send(request)).status, 201);

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Content-Length"), QByteArray::number(content.size()));
    EXPECT_TRUE(server.requests().first().body == content);
    ASSERT_FALSE(progress.isEmpty());
    // The final report has to be complete, 3145728 of 3145728 bytes, and the loop below requires
    // the full total in the earlier reports as well.
    EXPECT_EQ(progress.last(), (std::pair<qint64, qint64>{content.size(), content.size()}));
    for (const auto& [sent, total] : progress)
        EXPECT_EQ(total, content.size());
}

TEST(HttpRequest, FailuresWithoutAnAnswerAreTyped)
{
    // With the third field set the server holds the request without answering, so the 300 ms limit
    // below is what ends the wait.
    HttpTestServer silent([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, {}, true}; });
    velnor::http::Request held;
    held.url = QUrl(silent.url("/slow"));
    held.timeout = std::chrono::milliseconds(300);
    EXPECT_EQ(failureKind(held), HttpError::Kind::Timeout);

    quint16 closedPort = 0;
    {
        // The server takes a port and gives it up at the end of this scope, so a later connection
        // there finds no listener. The number has to be read while the server is alive.
        HttpTestServer gone;
        closedPort = QUrl(gone.base()).port();
    }
    velnor::http::Request refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    EXPECT_EQ(failureKind(refused), HttpError::Kind::Transport);

    velnor::http::Request missingFile;
    missingFile.method = "PUT";
    missingFile.url = QUrl(silent.url("/x"));
    missingFile.bodyFile = QStringLiteral("/nonexistent/file.bin");
    EXPECT_EQ(failureKind(missingFile), HttpError::Kind::File);
}

TEST(HttpRequest, DestroyingTheOwnerCancelsTheRequest)
{
    HttpTestServer silent([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, {}, true}; });
    auto* owner = new QObject;
    velnor::http::Request request;
    request.url = QUrl(silent.url("/held"));
    request.owner = owner;
    // The timer fires while failureKind is waiting, so the owner goes away with the request under
    // way. This also frees the owner, so the test must not delete it again.
    QTimer::singleShot(100, owner, [owner] { owner->deleteLater(); });
    EXPECT_EQ(failureKind(request), HttpError::Kind::Cancelled);
}

namespace {

// Answers every request with a status 200 body of `size` bytes that announces
// no length: the body ends when the connection closes.
class UnannouncedBodyServer : public QObject {
public:
    explicit UnannouncedBodyServer(qint64 size) : m_size(size)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, size = m_size] {
                    // readyRead can fire again when the request arrives in pieces. The property on
                    // the socket lets only the first signal answer, so the response is not written
                    // twice.
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                    socket->write(QByteArray(size, 'x'));
                    // disconnectFromHost closes only after the pending bytes are written, so the
                    // client gets the full body before the close that marks its end.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/big").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    qint64 m_size;
};

} // namespace

TEST(HttpRequest, AnswersLargerThanTheCapFailTypedAndAreNotKept)
{
    constexpr qint64 cap = 100 * 1024;
    // The path gives the body size: /102401 yields 102401 bytes, one more than the cap of 102400.
    HttpTestServer announced([](const HttpTestServer::Request& r) {
        return HttpTestServer::Reply{200, QByteArray(r.path.mid(1).toLongLong(), 'x')};
    });
    UnannouncedBodyServer over(cap + 1);
    UnannouncedBodyServer within(cap);
    const struct {
        const char* name;
        QString url;
        bool refused;
    } cases[] = {
        {"announced, one byte over", announced.url(QStringLiteral("/%1").arg(cap + 1)), true},
        {"announced, far over", announced.url(QStringLiteral("/%1").arg(cap * 20)), true},
        {"announced, exactly the cap", announced.url(QStringLiteral("/%1").arg(cap)), false},
        {"unannounced, one byte over", over.url(), true},
        {"unannounced, exactly the cap", within.url(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velnor::http::Request request;
        request.url = QUrl(c.url);
        request.maxBodyBytes = cap;
        if (c.refused) {
            try {
                cloud::blockingWait(velnor::http::send(request));
                ADD_FAILURE() << "the answer was taken";
            } catch (const HttpError& e) {
                EXPECT_EQ(e.kind(), HttpError::Kind::TooLarge);
                EXPECT_EQ(e.code(), "http/too-large");
            }
        } else {
            // The cap is inclusive: a body of exactly 102400 bytes is delivered whole.
            const auto answer = cloud::blockingWait(velnor::http::send(request));
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body.size(), cap);
        }
    }
}
