#include "services/feed_service.h"

#include "cloud/app.h"

namespace feed_service {

cloud::Query latestPosts(const QString& countryCode, qint64 pageSize)
{
    return cloud::firestore()
        ->collection(QStringLiteral("posts"))
        .where(QStringLiteral("country"), QStringLiteral("=="), countryCode)
        .orderBy(QStringLiteral("datePublished"), true)
        .limit(pageSize);
}

QCoro::Task<> storePost(const Post& post)
{
    return cloud::firestore()->collection(QStringLiteral("posts")).doc(post.postId).set(post.toJson());
}

} // namespace feed_service
