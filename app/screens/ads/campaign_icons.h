#pragma once
// The small pictures of the advertise-with-us page, drawn in one colour.
#include <QColor>
#include <QPixmap>

namespace ads {

enum class CampaignIcon { Eye, TrendUp, Chart, Cog, SupportAgent, PersonAdd, Upload, Payment, Phone, Telegram };

QPixmap campaignIcon(CampaignIcon which, const QColor& colour, int size = 28);

} // namespace ads
