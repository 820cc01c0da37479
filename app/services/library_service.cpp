/*
 * Gives access to one collection of the default store, where a folder's content is found by
 * matching the parent's id rather than by nesting.
 */
#include "services/library_service.h"

#include "cloud/app.h"

namespace library_service {

namespace {
const QString kCollection = QStringLiteral("libma");
}

cloud::Query itemsIn(const QString& parentFolderId)
{
    return cloud::firestore()->collection(kCollection)
        .where(QStringLiteral("parentFolderId"), QStringLiteral("=="), parentFolderId);
}

cloud::DocumentReference newItem()
{
    return cloud::firestore()->collection(kCollection).doc();
}

} // namespace library_service
