/*
 * Builds the feed's queries and writes on the default app's store, and passes that store to the
 * steps of dz_feed. The query functions fetch nothing themselves: the caller runs or watches what
 * they return.
 */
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

// Not a coroutine: the post is turned into its fields during the call, and this function keeps no
// reference to it across a suspension.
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

// The strings are moved into by-value parameters, so the coroutine behind the task owns them while
// it is suspended.
QCoro::Task<bool> countView(QString postId, QString uid)
{
    return dz_feed::countView(cloud::firestore(), std::move(postId), std::move(uid));
}

QCoro::Task<dz_feed::Moderation> readModeration(QString uid)
{
    return dz_feed::readModeration(cloud::firestore(), std::move(uid));
}

cloud::Query activeAnnouncements()
{
    return cloud::firestore()
        ->collection(QStringLiteral("announcements"))
        .where(QStringLiteral("active"), QStringLiteral("=="), true);
}

} // namespace feed_service
