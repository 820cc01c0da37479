#pragma once
// A user's wallet in the store: the credit, the top-up requests filed
// (`payments`) and filing a new one. No widgets here: the wallet and top-up
// pages ask here instead of reaching the store themselves.
//
//   const WalletService wallet;                         // the default app's store
//   const double credit = co_await wallet.fetchCredit(uid);
#include "cloud/firestore/firestore.h"
#include "cloud/storage/storage.h"
#include "services/top_up_request.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class WalletService {
public:
    // Over `store` (the default app's store when null). The file store is the
    // one given, or the default app's, taken when a request is filed.
    explicit WalletService(std::shared_ptr<cloud::Firestore> store = {}, std::shared_ptr<cloud::Storage> files = {});

    // The credit of users/<uid> as readCredit reads it (fraction kept).
    // Throws the store's failure, or readCredit's for an unusable value.
    QCoro::Task<double> fetchCredit(QString uid) const;
    // The user's top-up requests (`payments` whose uid is uid), newest first.
    QCoro::Task<QList<cloud::ValueMap>> fetchPayments(QString uid) const;
    // Files a top-up request of uid: see topup::fileRequest.
    QCoro::Task<topup::Filed> fileTopUp(QString uid, topup::TopUpRequest request) const;

    const std::shared_ptr<cloud::Firestore>& store() const { return m_store; }

private:
    std::shared_ptr<cloud::Firestore> m_store;
    std::shared_ptr<cloud::Storage> m_files;
};
