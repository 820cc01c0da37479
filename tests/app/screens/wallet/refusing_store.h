/*
 * Wraps a document store and a file store so that a test can make chosen operations fail. Each
 * wrapper holds the real one and hands calls on to it, unless a flag or the refused collection
 * says otherwise. A failure is thrown before the inner store is called, so the failed step itself
 * changes nothing there. The flags are plain public members, read at the start of each call, so a
 * test can set them after building the wrapper.
 */
#pragma once
// A store that refuses every commit touching one collection (as the cloud
// store's rules would), and passes everything else to the store it wraps.
#include "forwarding_store.h"

#include "cloud/firestore/firestore.h"
#include "cloud/storage/storage.h"

#include <memory>

namespace wallettest {

class RefusingStore : public testing_support::ForwardingFirestore {
public:
    RefusingStore(std::shared_ptr<cloud::Firestore> inner, QString refusedCollection)
        : ForwardingFirestore(std::move(inner))
        , m_refused(std::move(refusedCollection) + QLatin1Char('/'))
    {
    }

    int refusedCommits() const { return m_refusedCommits; }
    bool failReads = false;   // every document read fails as unavailable
    bool failQueries = false; // every query fails as unavailable

    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        // Thrown inside a coroutine, so the caller meets the error when it awaits the task, as it
        // would a failure of the real store.
        if (failReads)
            throw cloud::storeError(QStringLiteral("unavailable"), QStringLiteral("The service is unavailable."));
        // Snapshots keep a reference to the store they came from: this one.
        const cloud::DocumentSnapshot inner = co_await m_inner->getDocument(path, transactionId);
        co_return cloud::DocumentSnapshot(doc(path), inner.exists(), inner.data());
    }
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec querySpec) override
    {
        if (failQueries)
            throw cloud::storeError(QStringLiteral("unavailable"), QStringLiteral("The service is unavailable."));
        co_return co_await m_inner->runQuery(std::move(querySpec));
    }
    QCoro::Task<> commit(QList<cloud::Write> writes, QString transactionId) override
    {
        // The writes are looked through before any is passed on, so one refused path turns down
        // the whole commit, including its writes to other collections.
        for (const cloud::Write& w : writes) {
            if (w.path.startsWith(m_refused)) {
                // Counts commits, not writes: the throw ends the loop at the first match.
                ++m_refusedCommits;
                throw cloud::storeError(QStringLiteral("permission-denied"),
                                        QStringLiteral("Missing or insufficient permissions."));
            }
        }
        co_await m_inner->commit(std::move(writes), std::move(transactionId));
    }

private:
    QString m_refused;
    int m_refusedCommits = 0;
};

// A file store whose uploads or download addresses can be made to fail.
class FlakyStorage : public cloud::Storage {
public:
    explicit FlakyStorage(std::shared_ptr<cloud::Storage> inner) : m_inner(std::move(inner)) {}
    bool failUploads = false;
    // Affects only the address. An upload before it still succeeds, so the caller is left with a
    // stored file that it has to remove.
    bool failAddresses = false;

    QString normalizePath(const QString& path) const override { return m_inner->normalizePath(path); }
    QString pathFromUrl(const QString& url) const override { return m_inner->pathFromUrl(url); }
    QCoro::Task<cloud::TaskSnapshot> putFile(QString path, QString localFile, cloud::ProgressCallback onProgress) override
    {
        // Fails before the inner upload starts, so no file is stored.
        if (failUploads)
            throw cloud::Error(QStringLiteral("storage/retry-limit-exceeded"), QStringLiteral("Upload failed."));
        co_return co_await m_inner->putFile(path, localFile, onProgress);
    }
    QCoro::Task<cloud::TaskSnapshot> putData(QString path, QByteArray data, cloud::ProgressCallback onProgress) override
    {
        if (failUploads)
            throw cloud::Error(QStringLiteral("storage/retry-limit-exceeded"), QStringLiteral("Upload failed."));
        co_return co_await m_inner->putData(path, data, onProgress);
    }
    QCoro::Task<QString> downloadUrl(QString path) override
    {
        if (failAddresses)
            throw cloud::Error(QStringLiteral("storage/unauthorized"), QStringLiteral("No address."));
        co_return co_await m_inner->downloadUrl(path);
    }
    // Reading and removing have no failure switch, so a caller can still clean up after a failure
    // and a test can look at what is left.
    QCoro::Task<QByteArray> getData(QString path, qint64 maxSize) override { return m_inner->getData(path, maxSize); }
    QCoro::Task<> remove(QString path) override { return m_inner->remove(path); }

private:
    std::shared_ptr<cloud::Storage> m_inner;
};

} // namespace wallettest
