/*
 * Builds a query on `announcements`, without running it here, that keeps documents meeting both
 * equality filters, type and active.
 */
#include "services/campaign_service.h"

#include "cloud/app.h"

namespace campaign_service {

cloud::Query activeAnnouncements()
{
    return cloud::firestore()
        ->collection(QStringLiteral("announcements"))
        .where(QStringLiteral("type"), QStringLiteral("=="), QStringLiteral("adsServices"))
        .where(QStringLiteral("active"), QStringLiteral("=="), true);
}

} // namespace campaign_service
