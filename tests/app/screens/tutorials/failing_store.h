/*
 * Lets a test make store operations fail on demand while the rest of the app works as before.
 * Calls pass through to the wrapped store until a flag is set; then reads, commits or new document
 * listeners end in the same error. The scoped helper puts such a store into a new default app and
 * restores the former app when it ends, so code has to fetch the default within that scope to meet
 * the failures.
 */
#pragma once
// A document store in front of the default app's that fails the chosen kinds of
// operations with a store error "unavailable", made the default while it lives.
#include "forwarding_store.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "cloud/firestore/firestore.h"

#include <QCoreApplication>

#include <memory>

namespace teacherstest {

class FailingFirestore : public testing_support::ForwardingFirestore {
public:
    using ForwardingFirestore::ForwardingFirestore;

    bool failReads = false;
    bool failWrites = false;
    bool failListens = false;   // a new listener reports the failure at once and stops

    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        // Copied into the coroutine's frame, so the rest of the call does not go through this
        // object.
        auto inner = m_inner;
        if (failReads)
            throw failure();
        co_return co_await inner->getDocument(std::move(path), std::move(transactionId));
    }
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec querySpec) override
    {
        auto inner = m_inner;
        if (failReads)
            throw failure();
        co_return co_await inner->runQuery(std::move(querySpec));
    }
    QCoro::Task<> commit(QList<cloud::Write> writes, QString transactionId) override
    {
        auto inner = m_inner;
        // Checked before forwarding, so a failed commit leaves none of its writes behind.
        if (failWrites)
            throw failure();
        co_await inner->commit(std::move(writes), std::move(transactionId));
    }

    cloud::ListenerRegistration listenDocument(QString path, QObject* context, cloud::DocumentCallback onNext,
                                               cloud::ErrorCallback onError) override
    {
        if (!failListens)
            return ForwardingFirestore::listenDocument(std::move(path), context, std::move(onNext), std::move(onError));
        // Queued, so the error comes only after the caller has its registration.
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(), [onError] { if (onError) onError(failure()); },
            Qt::QueuedConnection);
        return {};
    }

private:
    static cloud::Error failure()
    {
        return cloud::storeError(QStringLiteral("unavailable"), QStringLiteral("The service is currently unavailable."));
    }
};

// Makes a failing store the default while it lives.
class ScopedFailingStore {
public:
    // The former app is kept first, since the new one borrows its settings, auth and storage.
    ScopedFailingStore() : m_previous(cloud::defaultApp())
    {
        store = std::make_shared<FailingFirestore>(m_previous->firestore());
        cloud::setDefaultApp(
            std::make_shared<cloud::App>(m_previous->settings(), store, m_previous->auth(), m_previous->storage()));
    }
    ~ScopedFailingStore() { cloud::setDefaultApp(m_previous); }
    std::shared_ptr<FailingFirestore> store;

private:
    std::shared_ptr<cloud::App> m_previous;
};

} // namespace teacherstest
