/*
 * Passes store operations on to a wrapped store, returning its tasks and listener registrations
 * unchanged. A derived store overrides what it wants to alter and can still reach the original
 * through m_inner.
 */
#pragma once
// A document store that hands every operation to the store it wraps. Test
// stores derive from it and override only the operations they change.
#include "cloud/firestore/firestore.h"

#include <memory>

namespace testing_support {

// The operations are independent here: overriding runQuery() changes neither runCount() nor
// listenQuery(), which go directly to the wrapped store.
class ForwardingFirestore : public cloud::Firestore {
public:
    // The inner store must not be null, since each operation dereferences it without a check.
    explicit ForwardingFirestore(std::shared_ptr<cloud::Firestore> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        return m_inner->getDocument(std::move(path), std::move(transactionId));
    }
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec querySpec) override
    {
        return m_inner->runQuery(std::move(querySpec));
    }
    QCoro::Task<qint64> runCount(cloud::QuerySpec querySpec) override { return m_inner->runCount(std::move(querySpec)); }
    QCoro::Task<> commit(QList<cloud::Write> writes, QString transactionId) override
    {
        return m_inner->commit(std::move(writes), std::move(transactionId));
    }
    QCoro::Task<QString> beginTransaction() override { return m_inner->beginTransaction(); }
    void rollback(const QString& transactionId) override { m_inner->rollback(transactionId); }
    // The registration comes from the wrapped store, so stopping the listener does not pass
    // through this class.
    cloud::ListenerRegistration listenDocument(QString path, QObject* context, cloud::DocumentCallback onNext,
                                               cloud::ErrorCallback onError) override
    {
        return m_inner->listenDocument(std::move(path), context, std::move(onNext), std::move(onError));
    }
    cloud::ListenerRegistration listenQuery(cloud::QuerySpec querySpec, QObject* context, cloud::QueryCallback onNext,
                                            cloud::ErrorCallback onError) override
    {
        return m_inner->listenQuery(std::move(querySpec), context, std::move(onNext), std::move(onError));
    }

protected:
    std::shared_ptr<cloud::Firestore> m_inner;
};

} // namespace testing_support
