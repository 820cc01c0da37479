/*
 * Reads a user's credit and payments, and files new top-ups through topup::fileRequest, on one
 * store fixed at construction. The file store is looked up only when a request is filed, so the
 * two reads do not need it.
 */
#include "services/wallet_service.h"

#include "cloud/app.h"
#include "resources/finance.h"

WalletService::WalletService(std::shared_ptr<cloud::Firestore> store, std::shared_ptr<cloud::Storage> files)
    : m_store(store ? std::move(store) : cloud::firestore())
    , m_files(std::move(files))
{
}

// The calls hold their own reference to the store: a page may go (and its
// service with it) while a read is under way.

QCoro::Task<double> WalletService::fetchCredit(QString uid) const
{
    const std::shared_ptr<cloud::Firestore> store = m_store;
    const cloud::DocumentSnapshot user = co_await store->doc(QStringLiteral("users/") + uid).get();
    co_return readCredit(user.data());
}

QCoro::Task<QList<cloud::ValueMap>> WalletService::fetchPayments(QString uid) const
{
    const std::shared_ptr<cloud::Firestore> store = m_store;
    const cloud::Query query = store->collection(QStringLiteral("payments"))
                                   .where(QStringLiteral("uid"), QStringLiteral("=="), uid)
                                   .orderBy(QStringLiteral("timestamp"), true);
    const cloud::QuerySnapshot result = co_await query.get();
    QList<cloud::ValueMap> found;
    for (const cloud::DocumentSnapshot& doc : result.docs())
        found << doc.data();
    co_return found;
}

QCoro::Task<topup::Filed> WalletService::fileTopUp(QString uid, topup::TopUpRequest request) const
{
    // Not a coroutine itself: the members are read before the call returns and the task receives
    // its own shared pointers. The service may therefore go while filing is under way.
    return topup::fileRequest(m_store, m_files ? m_files : cloud::storage(), std::move(uid), std::move(request));
}
