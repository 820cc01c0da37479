/*
 * Builds two queries for the same author's posts; the one without orderBy suits callers to whom
 * the order does not matter.
 */
#include "services/profile_service.h"

#include "cloud/app.h"

namespace profile_service {

cloud::Query postsBy(const QString& uid)
{
    return cloud::firestore()->collection(QStringLiteral("posts")).where(QStringLiteral("uid"), "==", uid);
}

cloud::Query postsByNewestFirst(const QString& uid)
{
    return cloud::firestore()
        ->collection(QStringLiteral("posts"))
        .where(QStringLiteral("uid"), QStringLiteral("=="), uid)
        .orderBy(QStringLiteral("datePublished"), true);
}

} // namespace profile_service
