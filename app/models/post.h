#pragma once
// The feed record kept in posts/{postId}. Readers use the stored map; there
// is no conversion back to a Post.
#include "cloud/core/value.h"

class Post {
public:
    // Fields in their defined order.
    QString description;
    QString uid;
    QString username;
    cloud::ValueList likes;
    cloud::ValueList save;
    QString postId;
    cloud::Timestamp datePublished;
    QStringList photosUrl;
    QStringList pdfsUrl;
    QString material;
    QString type;
    bool reported = false;
    bool ads = false;
    qint64 seen = 0;
    QString country;
    qint64 year = 0;
    cloud::ValueList viewsUids;
    QString spec;
    qint64 numComment = 0;
    QString profileImage;
    QString materialTeacher;

    // The 21 keys in the stored order (description first, materialTeacher last).
    cloud::ValueMap toJson() const;
};
