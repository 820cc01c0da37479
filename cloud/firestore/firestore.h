#pragma once
// The document store client. Code addresses documents and collections by
// path and reads and writes them through the reference, query, batch and
// transaction types; a back end (local project, or the cloud service)
// implements the few operations below them.
//
//   auto fs = cloud::firestore();
//   co_await fs->collection("users").doc(uid).set(user.toJson());
//   auto page = co_await fs->collection("posts").where("country", "==", "DZ")
//                   .orderBy("datePublished", true).limit(15).get();
//   auto bump = [ref](cloud::Transaction t) -> QCoro::Task<> {
//       auto snap = co_await t.get(ref);
//       t.update(ref, {{"count", snap.get("count").toInt() + 1}});
//   };
//   co_await fs->runTransaction(bump);
//
// GCC 12 mishandles aggregate temporaries inside a co_await expression: a
// braced list ({{"k", v}}) does not compile there, and a brace-initialised
// struct or a capturing lambda is destroyed twice. Build such values in a
// statement of their own, then co_await.
#include "cloud/core/error.h"
#include "cloud/firestore/writes.h"

#include <type_traits>

namespace cloud {

class Firestore : public std::enable_shared_from_this<Firestore> {
public:
    virtual ~Firestore() = default;

    CollectionReference collection(const QString& path);
    DocumentReference doc(const QString& path);
    WriteBatch batch();

    // Runs fn, then commits the writes it made. When a document it read has
    // changed meanwhile, fn runs again, up to maxAttempts times in all; the
    // last failure then reaches the caller. fn takes the Transaction by value
    // and returns a QCoro::Task<T>; runTransaction gives that T.
    template <typename Fn>
    auto runTransaction(Fn fn, int maxAttempts = 5);

    // ---- the back end: called by the types above, not by application code ----
    virtual QCoro::Task<DocumentSnapshot> getDocument(QString path, QString transactionId) = 0;
    virtual QCoro::Task<QuerySnapshot> runQuery(QuerySpec querySpec) = 0;
    virtual QCoro::Task<qint64> runCount(QuerySpec querySpec) = 0;
    virtual QCoro::Task<> commit(QList<Write> writes, QString transactionId) = 0;
    virtual QCoro::Task<QString> beginTransaction() = 0;
    virtual void rollback(const QString& transactionId) = 0;
    virtual ListenerRegistration listenDocument(QString path, QObject* context, DocumentCallback onNext,
                                                ErrorCallback onError) = 0;
    virtual ListenerRegistration listenQuery(QuerySpec querySpec, QObject* context, QueryCallback onNext,
                                             ErrorCallback onError) = 0;
    // The jittered pause before a transaction's next attempt (attempt: the one that failed).
    virtual QCoro::Task<> retryPause(int attempt);
};

namespace detail {

template <typename T>
struct TaskResult;
template <typename T>
struct TaskResult<QCoro::Task<T>> {
    using type = T;
};

bool isRetryable(const Error& e); // a conflict ("aborted")

template <typename T>
QCoro::Task<T> runTransaction(std::shared_ptr<Firestore> fs, std::function<QCoro::Task<T>(Transaction)> fn,
                              int maxAttempts)
{
    for (int attempt = 1;; ++attempt) {
        const QString id = co_await fs->beginTransaction();
        Transaction txn(fs, id);
        std::exception_ptr failure;
        bool retry = false;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await fn(txn);
                co_await txn.commit();
                co_return;
            } else {
                T result = co_await fn(txn);
                co_await txn.commit();
                co_return result;
            }
        } catch (const Error& e) {
            retry = isRetryable(e) && attempt < maxAttempts;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        txn.rollback();
        if (!retry)
            std::rethrow_exception(failure);
        co_await fs->retryPause(attempt);
    }
}

} // namespace detail

template <typename Fn>
auto Firestore::runTransaction(Fn fn, int maxAttempts)
{
    using TaskType = std::invoke_result_t<Fn&, Transaction>;
    using T = typename detail::TaskResult<TaskType>::type;
    return detail::runTransaction<T>(shared_from_this(), std::function<TaskType(Transaction)>(std::move(fn)),
                                     maxAttempts);
}

} // namespace cloud
