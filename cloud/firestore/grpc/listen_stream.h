#pragma once
// One bidirectional Listen stream of the document service (its gRPC
// interface) carrying every listened document and query of one client as
// targets, added and removed as listeners come and go. A target's state is
// handed on at each point where the service says all targets are consistent;
// a broken stream reconnects after the REST client's backoff with a fresh ID
// token, resuming each target from its last resume token. When the stream
// cannot be opened or keeps failing, it gives up once (the caller polls).
//
// gRPC runs on two threads per connection (reading, writing); everything
// else, callbacks included, runs on the thread that created the stream.
#include "cloud/firestore/query_logic.h"
#include "cloud/firestore/rest/rest_codec.h"
#include "cloud/rest/rest_client.h"

#include <functional>
#include <map>
#include <memory>

namespace cloud::rest {

struct ListenStreamOptions {
    QString baseUrl;   // http://host:port: plain HTTP/2; https://host[:port]: TLS
    QString database;  // "projects/<p>/databases/<d>"
    QString root;      // "projects/<p>/databases/<d>/documents"
    QByteArray apiKey; // sent as x-goog-api-key when set
    std::shared_ptr<Authorizer> authorizer;
    std::function<milliseconds(int)> backoff; // the pause cap before try n + 1 (n >= 1)
    Timing timing = Timing::standard();
    // Failed tries in a row (without a consistent state in between) after
    // which the stream gives up; 0: never.
    int giveUpAfter = 3;
};

class ListenStream : public std::enable_shared_from_this<ListenStream> {
public:
    // A consistent state of one target: the document found (or none), or a
    // query's documents in the query's order.
    using DocumentState = std::function<void(const std::optional<RestDocument>&)>;
    using QueryState = std::function<void(const QList<RestDocument>&)>;
    // The service refused the target; it is gone.
    using TargetFailure = std::function<void(const Error&)>;
    // The stream gave up (why, for the log); no callback of a target follows.
    using GiveUp = std::function<void(const QString&)>;

    static std::shared_ptr<ListenStream> create(ListenStreamOptions options, GiveUp onGiveUp);
    ~ListenStream();

    // Each returns a handle for remove().
    int addDocument(const QString& path, DocumentState onState, TargetFailure onFailure);
    int addQuery(const NormalizedQuery& query, const QString& parent, const QByteArray& structuredQuery,
                 QueryState onState, TargetFailure onFailure);
    void remove(int handle);

    // Connections opened so far, for tests and the bench.
    int connections() const { return m_connections; }
    // Documents the service sent so far (each one a billed read).
    qint64 documentsReceived() const { return m_documentsReceived; }

    struct Connection;
    struct Event;

private:
    struct Target {
        int handle = 0;
        int wireId = 0;
        bool isQuery = false;
        QString path;               // a document target's document
        NormalizedQuery query;      // a query target's query
        QString parent;
        QByteArray structuredQuery; // its JSON form
        DocumentState onDocument;
        QueryState onQuery;
        TargetFailure onFailure;
        std::map<QString, RestDocument> docs;
        QByteArray resumeToken;
        bool current = false;
        bool changed = true;
        int sentOn = 0; // the connection it was added on
    };

    ListenStream(ListenStreamOptions options, GiveUp onGiveUp);
    void send(const Target& t);
    void sendRemove(int wireId);
    void ensureRunning();
    QCoro::Task<> run();
    // Adds a target to the open stream once the account's token is the one
    // the stream was opened with; else opens a new stream with the new token.
    QCoro::Task<> confirmAndAdd(int handle);
    void reconnect();
    void closeConnection();
    void handle(Event& e);
    void ended(int code, const QString& message);
    void deliverConsistent();
    void resetTarget(Target& t);

    ListenStreamOptions m_options;
    GiveUp m_onGiveUp;
    std::unique_ptr<QObject> m_receiver; // where the threads post their events
    std::shared_ptr<Connection> m_connection;
    std::map<int, Target> m_targets;  // by handle
    std::map<int, int> m_byWire;      // wire id -> handle
    int m_nextHandle = 1;
    int m_nextWireId = 1;
    bool m_running = false;           // connecting, connected or pausing before the next try
    bool m_refreshToken = false;
    QByteArray m_authorization;       // of the current connection
    bool m_sawConsistent = false;     // on the current connection
    bool m_gaveUp = false;
    int m_failures = 0;
    int m_connections = 0;
    int m_generation = 0;             // of the current connection
    qint64 m_documentsReceived = 0;
};

// The store's failure for a gRPC status code and message.
Error grpcFailure(int code, const QString& message);

} // namespace cloud::rest
