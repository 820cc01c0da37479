#pragma once
// The document store of a local project: documents in the project's SQLite
// database, field indexes created as queries need them, optimistic
// transactions, and listeners fed by this client's writes at once and by
// other clients of the same project (other processes too) within about
// 100 ms.
#include "cloud/firestore/firestore.h"
#include "cloud/firestore/query_logic.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <map>

namespace cloud::local {

class Database;

class LocalFirestore : public Firestore {
public:
    static std::shared_ptr<LocalFirestore> open(const QString& projectDir);
    ~LocalFirestore() override;

    const QString& projectDir() const { return m_projectDir; }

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

    // Every document of the project (for the back office), by path.
    QList<std::pair<QString, ValueMap>> allDocuments();
    // Writes documents in one transaction, replacing existing ones (for the back office).
    void importDocuments(const QList<std::pair<QString, ValueMap>>& documents);

    // Synchronous forms, used by the tasks above.
    DocumentSnapshot readDocument(const QString& path, const QString& transactionId = {});
    QuerySnapshot query(const QuerySpec& querySpec);
    void commitNow(const QList<Write>& writes, const QString& transactionId = {});

    struct Hit {
        QString id;
        ValueMap data;
        qint64 version = 0;
    };

private:
    explicit LocalFirestore(const QString& projectDir);

    struct IndexDef {
        qint64 fid;
        QString field; // canonical field path
        FieldPath path;
        int kind;      // 0: value, 1: list elements, 2: value of path, then value of path2
        FieldPath path2 = {};
    };
    struct Listener {
        quint64 id = 0;
        bool isQuery = false;
        QString docPath;
        QuerySpec querySpec;
        QString watchedCollection;
        bool hasContext = false;
        QPointer<QObject> context;
        QMetaObject::Connection contextConnection;
        DocumentCallback onDocument;
        QueryCallback onQuery;
        ErrorCallback onError;
        bool delivered = false;
        QByteArray signature;
    };

    // storage
    std::optional<qint64> collectionId(const QString& path);
    qint64 ensureCollection(const QString& path);
    bool loadDocument(qint64 pid, const QString& id, ValueMap& data, qint64& version);

    // indexes
    void refreshIndexDefs();
    qint64 ensureIndex(const QString& cid, const FieldPath& field, int kind, const FieldPath* second = nullptr);
    QList<QByteArray> indexKeys(const IndexDef& def, const ValueMap& data) const;
    void updateIndexes(const QString& cid, qint64 pid, const QString& id, const ValueMap* before,
                       const ValueMap* after);

    // queries (local_query.cpp)
    QList<Hit> execute(const NormalizedQuery& q);
    qint64 entryCount(qint64 fid, qint64 pid, const QByteArray& key, qint64 cap);

    // listeners
    ListenerRegistration addListener(std::shared_ptr<Listener> listener);
    void removeListener(quint64 id);
    void markDirty(const QSet<QString>& collections, bool all);
    void refreshListeners();
    void pollOtherWriters();

    QString m_projectDir;
    std::unique_ptr<Database> m_db;

    qint64 m_indexEpoch = -1;
    QHash<QString, QList<IndexDef>> m_indexDefs; // by collection id

    // How many index entries hold a value (fid, pid, key), counted up to a cap,
    // for the choice of a query plan: kept while no index entry changes here
    // and no other connection commits (PRAGMA data_version).
    struct EntryCount {
        qint64 count;
        qint64 cap;
    };
    QHash<QByteArray, EntryCount> m_entryCounts;
    qint64 m_entryCountsVersion = -1;
    // Collection numbers by path, as read by queries.
    QHash<QString, qint64> m_collectionIds;

    QHash<QString, QHash<QString, qint64>> m_transactions; // id -> path -> version read (0: missing)

    std::unique_ptr<QObject> m_context; // owns the timers' connections
    QTimer m_pollTimer;
    qint64 m_dataVersion = 0;
    std::map<quint64, std::shared_ptr<Listener>> m_listeners;
    quint64 m_nextListenerId = 1;
    QSet<QString> m_dirtyCollections;
    bool m_allDirty = false;
    bool m_refreshScheduled = false;
};

} // namespace cloud::local
