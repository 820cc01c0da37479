#include "services/user_service.h"

#include "cloud/app.h"

namespace user_service {

cloud::DocumentReference user(const QString& uid)
{
    return cloud::firestore()->doc(QStringLiteral("users/") + uid);
}

cloud::DocumentReference userInUsers(const QString& uid)
{
    return cloud::firestore()->collection(QStringLiteral("users")).doc(uid);
}

cloud::Query leaders(bool frenchOnly)
{
    cloud::Query q = cloud::firestore()->collection(QStringLiteral("users"));
    if (frenchOnly)
        q = q.where(QStringLiteral("country"), QStringLiteral("=="), QStringLiteral("FR"));
    return q.orderBy(QStringLiteral("totalscore"), true).limit(10);
}

} // namespace user_service
