#pragma once
// What the advertising page reads from the store. No widgets here.
#include "cloud/firestore/firestore.h"

namespace campaign_service {

// The active announcements of the advertising services (type "adsServices").
cloud::Query activeAnnouncements();

} // namespace campaign_service
