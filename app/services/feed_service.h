#pragma once
// The posts of the feed pages (Morocco and France). No widgets here.
#include "cloud/firestore/firestore.h"
#include "models/post.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace feed_service {

// The newest pageSize posts of an edition (`country`), the newest first.
cloud::Query latestPosts(const QString& countryCode, qint64 pageSize);
// Writes posts/<post.postId> (an empty id names a fresh one) with the post's fields.
QCoro::Task<> storePost(const Post& post);
// The posts whose `postId` field is postId (the one post, or none).
cloud::Query postsWithId(const QString& postId);

} // namespace feed_service
