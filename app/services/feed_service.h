#pragma once
// The posts of the feed pages, and the Algerian feed's view counts, moderation
// fields and announcements. No widgets here.
#include "cloud/firestore/firestore.h"
#include "models/post.h"
#include "services/dz_feed_data.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace feed_service {

// The newest pageSize posts of an edition (`country`), the newest first.
cloud::Query latestPosts(const QString& countryCode, qint64 pageSize);
// Writes posts/<post.postId> (an empty id names a fresh one) with the post's fields.
QCoro::Task<> storePost(const Post& post);
// The posts whose `postId` field is postId (the one post, or none).
cloud::Query postsWithId(const QString& postId);

// The Algerian feed's steps of dz_feed_data.h, on the default app's store.
QCoro::Task<bool> countView(QString postId, QString uid);
QCoro::Task<dz_feed::Moderation> readModeration(QString uid);
// The announcements marked `active`.
cloud::Query activeAnnouncements();

} // namespace feed_service
