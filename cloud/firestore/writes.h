#pragma once
// Several writes committed at once: a batch (atomic) and a transaction
// (reads first, then writes; committed only if nothing it read has changed).
#include "cloud/firestore/snapshots.h"

namespace cloud {

class WriteBatch {
public:
    explicit WriteBatch(std::shared_ptr<Firestore> firestore);

    WriteBatch& set(const DocumentReference& ref, ValueMap data, SetOptions options = {});
    WriteBatch& update(const DocumentReference& ref, ValueMap data);
    WriteBatch& del(const DocumentReference& ref);
    // All writes or none. A batch can be committed once.
    QCoro::Task<> commit();

private:
    std::shared_ptr<Firestore> m_firestore;
    QList<Write> m_writes;
    bool m_committed = false;
};

class Transaction {
public:
    Transaction() = default;
    Transaction(std::shared_ptr<Firestore> firestore, QString id);

    // Reads must come before any write of the transaction.
    QCoro::Task<DocumentSnapshot> get(const DocumentReference& ref) const;
    Transaction& set(const DocumentReference& ref, ValueMap data, SetOptions options = {});
    Transaction& update(const DocumentReference& ref, ValueMap data);
    Transaction& del(const DocumentReference& ref);

    const QString& id() const;
    QCoro::Task<> commit() const;
    void rollback() const;

private:
    struct State {
        std::shared_ptr<Firestore> firestore;
        QString id;
        QList<Write> writes;
    };
    std::shared_ptr<State> m_state;
};

} // namespace cloud
