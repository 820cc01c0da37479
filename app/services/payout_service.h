#pragma once
// A teacher's payouts: the recorded history and the two identity photos the
// payouts need. No widgets here.
#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace payout_service {

// The payouts recorded for uid.
cloud::Query payoutsOf(const QString& uid);
// Puts the photo at path in the file store as payouts/<uid>/<kind>, then keeps
// its address in users/<uid> under field; gives the address. Fails with the
// store's failure (then the user's document is left as it was, though the
// file may be stored).
QCoro::Task<QString> uploadPhoto(QString uid, QString kind, QString field, QString path);

} // namespace payout_service
