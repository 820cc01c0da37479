/*
 * Finds a user's payouts and stores their photos, writing the file first and the user's document
 * last, so that the document does not point to a file that was not uploaded.
 */
#include "services/payout_service.h"

#include "cloud/app.h"
#include "cloud/storage/storage.h"
#include "services/user_service.h"

namespace payout_service {

cloud::Query payoutsOf(const QString& uid)
{
    return cloud::firestore()->collection(QStringLiteral("payouts"))
        .where(QStringLiteral("userId"), QStringLiteral("=="), uid);
}

QCoro::Task<QString> uploadPhoto(QString uid, QString kind, QString field, QString path)
{
    // For uid "u1" and kind "front" the path is payouts/u1/front; the same pair gives the same
    // path again.
    const cloud::StorageReference object = cloud::storage()->ref(QStringLiteral("payouts/%1/%2").arg(uid, kind));
    co_await object.putFile(path);
    const QString address = co_await object.getDownloadURL();
    cloud::ValueMap change;
    change.insert(field, address);
    co_await user_service::user(uid).update(change);
    co_return address;
}

} // namespace payout_service
