#pragma once
// Searching the posts by the start of their text. No widgets here.
#include "cloud/firestore/firestore.h"

#include <QString>

namespace post_search_service {

// The first pageSize posts, in `description` order, whose description starts
// with text (a text prefix range; later pages add startAfter).
cloud::Query postsStartingWith(const QString& text, qint64 pageSize);

} // namespace post_search_service
