#pragma once
// A REST back end on a loopback test server: the service answers what the
// test's routes say, pauses are recorded instead of waited, and the key and
// tokens are distinctive texts that must never reach the log.
#include "http_test_server.h"

#include "cloud/core/value_json.h"
#include "cloud/core/wait.h"
#include "cloud/firestore/rest/rest_firestore.h"
#include "common/log.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <deque>
#include <memory>

using cloud::FieldValue;
using cloud::Timestamp;
using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;
using Reply = HttpTestServer::Reply;
using std::chrono::milliseconds;

inline const QByteArray kApiKey = "AIzaTEST-KEY-0f9e8d7c6b5a";
inline const QByteArray kToken1 = "id-token-FIRST-7f3a";
inline const QByteArray kToken2 = "id-token-SECOND-91bc";

// Pauses the client took, in order.
struct PauseLog {
    std::vector<milliseconds> pauses;
};

inline QCoro::Task<> recordPause(std::shared_ptr<PauseLog> log, milliseconds d)
{
    log->pauses.push_back(d);
    co_return;
}

inline cloud::rest::Timing recordedTiming(const std::shared_ptr<PauseLog>& log)
{
    cloud::rest::Timing t;
    t.sleep = [log](milliseconds d, QPointer<QObject>) { return recordPause(log, d); };
    t.random = [] { return 1.0; }; // the full pause, so tests can state it
    return t;
}

// Tokens as an account would give them: the first, then after a refresh the second.
class FakeAuthorizer : public cloud::rest::Authorizer {
public:
    int refreshes = 0;
    bool refuseRefresh = false;
    QCoro::Task<QByteArray> authorization(bool refresh) override
    {
        if (refresh) {
            ++refreshes;
            if (refuseRefresh)
                co_return QByteArray();
        }
        co_return "Bearer " + (refreshes ? kToken2 : kToken1);
    }
};

// The path of a request without its query.
inline QByteArray routeOf(const HttpTestServer::Request& r)
{
    const qsizetype q = r.path.indexOf('?');
    return q < 0 ? r.path : r.path.left(q);
}

inline QByteArray apiError(int code, const char* status, const char* message = "the emulator's own words")
{
    return QByteArray("{\"error\":{\"code\":") + QByteArray::number(code) + ",\"message\":\"" + message
         + "\",\"status\":\"" + status + "\"}}";
}

class RestStoreTest : public ::testing::Test {
protected:
    HttpTestServer server;
    std::shared_ptr<PauseLog> pauses = std::make_shared<PauseLog>();
    std::shared_ptr<FakeAuthorizer> authorizer = std::make_shared<FakeAuthorizer>();
    std::shared_ptr<cloud::rest::RestClient> client =
        std::make_shared<cloud::rest::RestClient>(kApiKey, recordedTiming(pauses));
    std::shared_ptr<cloud::rest::RestFirestore> store = makeStore();
    velnor::LogCapture log;

    static constexpr const char* kRoot = "/v1/projects/demo-p/databases/(default)/documents";

    std::shared_ptr<cloud::rest::RestFirestore> makeStore(milliseconds documentPoll = milliseconds(1000),
                                                          milliseconds queryPoll = milliseconds(2000))
    {
        cloud::rest::FirestoreOptions o;
        o.baseUrl = server.base();
        o.projectId = QStringLiteral("demo-p");
        o.documentPoll = documentPoll;
        o.queryPoll = queryPoll;
        o.listen = cloud::rest::ListenTransport::Poll; // these servers speak REST only
        return cloud::rest::RestFirestore::create(client, authorizer, o);
    }

    // Answers from a queue per route (the last one repeats); records every request.
    std::map<QByteArray, std::deque<Reply>> routes;
    void route(const QByteArray& path, std::deque<Reply> replies) { routes[path] = std::move(replies); }
    void SetUp() override
    {
        server.setHandler([this](const HttpTestServer::Request& r) {
            auto it = routes.find(routeOf(r));
            if (it == routes.end() || it->second.empty())
                return Reply{404, apiError(404, "NOT_FOUND")};
            Reply reply = it->second.front();
            if (it->second.size() > 1)
                it->second.pop_front();
            return reply;
        });
    }
    void TearDown() override
    {
        // No key or token reaches the log or a failure's text.
        for (const QString& line : log.lines())
            for (const QByteArray& secret : {kApiKey, kToken1, kToken2})
                EXPECT_FALSE(line.contains(QString::fromLatin1(secret))) << line.toStdString();
    }

    QList<HttpTestServer::Request> requestsTo(const QByteArray& path) const
    {
        QList<HttpTestServer::Request> out;
        for (const auto& r : server.requests())
            if (routeOf(r) == path)
                out << r;
        return out;
    }

    template <typename F>
    cloud::Error failureOf(F call)
    {
        try {
            call();
        } catch (const cloud::Error& e) {
            for (const QByteArray& secret : {kApiKey, kToken1, kToken2})
                EXPECT_FALSE(e.text().contains(QString::fromLatin1(secret)));
            return e;
        }
        ADD_FAILURE() << "the call succeeded";
        return cloud::Error(QString(), QString());
    }
};

// A document as the service writes it.
inline QByteArray restDocument(const QString& path, const QByteArray& fields, const QByteArray& updateTime)
{
    return "{\"name\":\"projects/demo-p/databases/(default)/documents/" + path.toUtf8() + "\",\"fields\":" + fields
         + ",\"createTime\":\"2026-01-01T00:00:00.000001Z\",\"updateTime\":\"" + updateTime + "\"}";
}
