#pragma once
// Filing a credit top-up request: the receipt goes to the file store, then the
// `payments` document (status "pending") and its ledger entry are written in
// one batch. The back office later accepts or refuses the request and credits
// the account; filing a request never changes the credit.
//
// Takes its store, file store and uid as parameters, so that it runs the same
// under the form and in a program of its own.
#include "cloud/firestore/firestore.h"
#include "cloud/storage/storage.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace topup {

// The two ways of paying, in the order the form offers them.
QString methodMobile();      // "بريدي موب"
QString methodPostalOrder(); // "حوالة بريدية"

struct TopUpRequest {
    QString fullName;
    QString phone;  // digits 0-9 only
    QString amount; // digits 0-9 only, kept as typed
    QString method; // one of the two methods
    QString notes;  // may be empty
    QByteArray receipt; // the picture's bytes as picked
};

// Whether every required value is there and the digit fields hold 0-9 only.
bool isComplete(const TopUpRequest& request);

// The receipt's object path: paymentImages/<uid>/<local date-time without
// ":"> <random part>.jpg.
QString receiptPath(const QString& uid, qint64 usecSinceEpoch);

struct Filed {
    QString paymentId;  // the `payments` document
    QString recordId;   // its ledger entry
    QString receiptUrl; // the receipt's download address
};

// Uploads the receipt, reads users/<uid>, and writes the request with its
// ledger entry. Any failure reaches the caller after the uploaded receipt has
// been removed again (best effort): nothing of a failed request stays behind.
// An incomplete request fails with Error("invalid-argument") before anything
// is uploaded.
QCoro::Task<Filed> fileRequest(std::shared_ptr<cloud::Firestore> store, std::shared_ptr<cloud::Storage> files,
                               QString uid, TopUpRequest request);

} // namespace topup
