/*
 * Searches by prefix with a range on the sorted text: "abc" runs from "abc" to "abc" plus U+F8FF,
 * a private-use character that sorts after ordinary letters.
 */
#include "services/post_search_service.h"

#include "cloud/app.h"

namespace post_search_service {

cloud::Query postsStartingWith(const QString& text, qint64 pageSize)
{
    return cloud::firestore()
        ->collection(QStringLiteral("posts"))
        .orderBy(QStringLiteral("description"))
        .startAt({cloud::Value(text)})
        .endAt({cloud::Value(QString(text + QChar(0xF8FF)))})
        .limit(pageSize);
}

} // namespace post_search_service
