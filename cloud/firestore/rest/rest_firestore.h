#pragma once
// The document store of the cloud back end over the service's REST API.
// Queries are checked as the local store checks them before anything is
// sent; transactions are optimistic (reads remember each document's update
// time, the commit carries them as preconditions and verifies documents only
// read). Listeners ride the service's Listen stream (gRPC, see
// firestore/grpc/listen_stream.h), one target per distinct document or query;
// where the stream cannot be opened or keeps failing (or by setting) they
// poll: the listened documents in one batch read per documentPoll, each
// distinct query once per queryPoll, never two polls of one kind at a time,
// and at once after this client's own commits.
#include "cloud/firestore/firestore.h"
#include "cloud/firestore/grpc/listen_stream.h"
#include "cloud/firestore/query_logic.h"
#include "cloud/firestore/rest/rest_codec.h"
#include "cloud/rest/rest_client.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <map>

namespace cloud::rest {

// How listeners follow the store: the stream with polling as fallback, or only one of them.
enum class ListenTransport { Auto, Stream, Poll };

struct FirestoreOptions {
    QString baseUrl = QStringLiteral("https://firestore.googleapis.com"); // or http://127.0.0.1:<port>
    QString projectId;
    QString databaseId = QStringLiteral("(default)");
    milliseconds documentPoll{1000};
    milliseconds queryPoll{2000};
    ListenTransport listen = ListenTransport::Auto;
};

class RestFirestore : public Firestore {
public:
    static std::shared_ptr<RestFirestore> create(std::shared_ptr<RestClient> client,
                                                 std::shared_ptr<Authorizer> authorizer, FirestoreOptions options);
    ~RestFirestore() override;

    QCoro::Task<DocumentSnapshot> getDocument(QString path, QString transactionId) override;
    QCoro::Task<QuerySnapshot> runQuery(QuerySpec querySpec) override;
    QCoro::Task<qint64> runCount(QuerySpec querySpec) override;
    QCoro::Task<> commit(QList<Write> writes, QString transactionId) override;
    QCoro::Task<QString> beginTransaction() override;
    void rollback(const QString& transactionId) override;
    ListenerRegistration listenDocument(QString path, QObject* context, DocumentCallback onNext,
                                        ErrorCallback onError) override;
    ListenerRegistration listenQuery(QuerySpec querySpec, QObject* context, QueryCallback onNext,
                                     ErrorCallback onError) override;

    QCoro::Task<> retryPause(int attempt) override;

    const DocumentNames& names() const { return m_names; }
    // Whether listeners ride the stream now (false once it gave up, or when polling is set).
    bool streaming() const { return m_useStream; }
    // The stream's connections so far (tests and the bench).
    int streamConnections() const { return m_stream ? m_stream->connections() : 0; }
    qint64 streamDocumentsReceived() const { return m_stream ? m_stream->documentsReceived() : 0; }
    // Documents listeners received so far, polled or streamed (each a billed read).
    qint64 listenedDocuments() const { return m_polledDocuments + m_streamedBefore + streamDocumentsReceived(); }

private:
    RestFirestore(std::shared_ptr<RestClient> client, std::shared_ptr<Authorizer> authorizer,
                  FirestoreOptions options);

    struct Listener {
        quint64 id = 0;
        bool isQuery = false;
        QString docPath;
        QuerySpec querySpec;
        QByteArray queryKey; // the query's JSON: listeners of one query share its polls
        bool hasContext = false;
        QPointer<QObject> context;
        QMetaObject::Connection contextConnection;
        DocumentCallback onDocument;
        QueryCallback onQuery;
        ErrorCallback onError;
        bool delivered = false;
        QByteArray signature;
        QByteArray streamKey; // its target on the stream, while it rides it
    };

    QUrl url(const QString& resource, const char* verb = nullptr) const;
    // `poll`: a listener's read, owned by the store, which ends it when it goes away.
    QCoro::Task<velnor::http::Response> post(QUrl url, QByteArray body, bool resendable, bool write,
                                             bool poll = false);
    QCoro::Task<QList<std::pair<QString, std::optional<RestDocument>>>> batchGet(QStringList paths, bool poll = false);
    QCoro::Task<QList<RestDocument>> queryDocuments(NormalizedQuery q, bool poll = false);

    // `live`: false for a listener refused before it starts (it neither polls nor streams).
    ListenerRegistration addListener(std::shared_ptr<Listener> listener, bool live = true);
    void removeListener(quint64 id);
    void schedulePoll(bool documents, bool queries);
    QCoro::Task<> pollDocuments();
    QCoro::Task<> pollQueries();
    void deliverError(const std::shared_ptr<Listener>& l, const Error& e);
    // A poll that got no answer keeps its listeners; the outage is logged once.
    void pollFailed(QTimer& timer, milliseconds normal);
    void pollSucceeded(QTimer& timer, milliseconds normal);
    // Listening over the stream.
    // False when the stream's module cannot be loaded (why in *error): with
    // listen=auto every listener polls from then on.
    bool attachToStream(const std::shared_ptr<Listener>& l, QString* error);
    void detachFromStream(const Listener& l);
    // A target's consistent state: a document target's document (none when missing), a query's documents.
    void streamState(const QByteArray& key, const QList<RestDocument>& docs);
    void streamRefused(const QByteArray& key, const Error& e);
    void streamGaveUp(const QString& why);

    std::shared_ptr<RestClient> m_client;
    std::shared_ptr<Authorizer> m_authorizer;
    FirestoreOptions m_options;
    DocumentNames m_names;

    // transaction id -> document path -> update time read ("" when missing)
    QHash<QString, QHash<QString, QString>> m_transactions;

    // Context of the timers' and listeners' connections, and owner of the
    // polls' requests: going first when the store goes, it ends them.
    std::unique_ptr<QObject> m_context;
    QTimer m_documentTimer;
    QTimer m_queryTimer;
    bool m_documentPollRunning = false;
    bool m_queryPollRunning = false;
    bool m_documentPollAgain = false;
    bool m_queryPollAgain = false;
    bool m_outage = false;
    std::map<quint64, std::shared_ptr<Listener>> m_listeners;
    bool m_useStream = false;
    qint64 m_polledDocuments = 0;
    qint64 m_streamedBefore = 0; // by a stream that gave up
    std::shared_ptr<ListenStream> m_stream; // made with the first listener
    QHash<QByteArray, int> m_streamTargets; // target key -> the stream's handle
    QHash<QByteArray, QList<RestDocument>> m_streamLast; // the last state of each target
    quint64 m_nextListenerId = 1;
};

// Store failures of an answer, by its error.status (never by its text).
Error storeFailure(const velnor::http::Response& answer, const QString& documentPath = {});
// The failure of a call that got no answer; `write`: a write nothing of
// which was applied (or, mayHaveArrived, perhaps applied).
Error unavailableFailure(bool write, bool mayHaveArrived);

} // namespace cloud::rest
