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

cloud::Query postsWithId(const QString& postId)
{
    return cloud::firestore()
        ->collection(QStringLiteral("posts"))
        .where(QStringLiteral("postId"), QStringLiteral("=="), postId);
}

} // namespace feed_service
