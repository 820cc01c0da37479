#pragma once
// What the profile pages read of an author's posts. No widgets here.
#include "cloud/firestore/firestore.h"

#include <QString>

namespace profile_service {

// The posts whose author is uid, in no set order (for counting them).
cloud::Query postsBy(const QString& uid);
// The same posts, the newest first (the "my posts" list follows it).
cloud::Query postsByNewestFirst(const QString& uid);

} // namespace profile_service
