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

// What the store sees of the stream. The stream itself (gRPC, protobuf and
// the generated interface) lives in the module velnor_listen_stream, loaded
// by create() the first time a store listens over it, so that a program that
// never does maps none of those libraries.
class ListenStream {
public:
    // A consistent state of one target: the document found (or none), or a
    // query's documents in the query's order.
    using DocumentState = std::function<void(const std::optional<RestDocument>&)>;
    using QueryState = std::function<void(const QList<RestDocument>&)>;
    // The service refused the target; it is gone.
    using TargetFailure = std::function<void(const Error&)>;
    // The stream gave up (why, for the log); no callback of a target follows.
    using GiveUp = std::function<void(const QString&)>;

    // A new stream, loading the module first when it is not loaded yet (on
    // the calling thread); nullptr with *error set when it cannot be loaded.
    static std::shared_ptr<ListenStream> create(ListenStreamOptions options, GiveUp onGiveUp, QString* error);

    // The file of the module, and whether this process has loaded it.
    static QString modulePath();
    static bool moduleLoaded();
    // The folder the module is loaded from: the cloud library's folder unless
    // set (tests point it at an empty folder to see the module fail to load).
    static void setModuleFolder(const QString& folder);

    virtual ~ListenStream() = default;

    // Each returns a handle for remove().
    virtual int addDocument(const QString& path, DocumentState onState, TargetFailure onFailure) = 0;
    virtual int addQuery(const NormalizedQuery& query, const QString& parent, const QByteArray& structuredQuery,
                         QueryState onState, TargetFailure onFailure) = 0;
    virtual void remove(int handle) = 0;

    // Connections opened so far, for tests and the bench.
    virtual int connections() const = 0;
    // Documents the service sent so far (each one a billed read).
    virtual qint64 documentsReceived() const = 0;
};

// The module's entry point: a new stream in *out.
using OpenListenStream = void (*)(std::shared_ptr<ListenStream>* out, ListenStreamOptions* options,
                                  ListenStream::GiveUp* onGiveUp);
inline constexpr const char* kOpenListenStream = "velnorOpenListenStream";

} // namespace cloud::rest
