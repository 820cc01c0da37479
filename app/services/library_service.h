#pragma once
// The shared library of folders and links (collection `libma`). No widgets
// here.
#include "cloud/firestore/firestore.h"

#include <QString>

namespace library_service {

// The items (folders and files) whose `parentFolderId` is parentFolderId.
cloud::Query itemsIn(const QString& parentFolderId);
// A new item's document, under a fresh id, not yet written.
cloud::DocumentReference newItem();

} // namespace library_service
