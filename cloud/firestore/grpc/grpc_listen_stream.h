#pragma once
// The Listen stream over the service's gRPC interface (see listen_stream.h):
// the module velnor_listen_stream, loaded on demand.
#include "cloud/firestore/grpc/listen_stream.h"

#include <map>

namespace cloud::rest {

class GrpcListenStream final : public ListenStream, public std::enable_shared_from_this<GrpcListenStream> {
public:
    static std::shared_ptr<GrpcListenStream> create(ListenStreamOptions options, GiveUp onGiveUp);
    ~GrpcListenStream() override;

    // Each returns a handle for remove().
    int addDocument(const QString& path, DocumentState onState, TargetFailure onFailure) override;
    int addQuery(const NormalizedQuery& query, const QString& parent, const QByteArray& structuredQuery,
                 QueryState onState, TargetFailure onFailure) override;
    void remove(int handle) override;

    // Connections opened so far, for tests and the bench.
    int connections() const override { return m_connections; }
    // Documents the service sent so far (each one a billed read).
    qint64 documentsReceived() const override { return m_documentsReceived; }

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

    GrpcListenStream(ListenStreamOptions options, GiveUp onGiveUp);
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
