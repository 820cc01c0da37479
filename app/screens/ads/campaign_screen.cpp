#include "screens/ads/campaign_screen.h"

CampaignScreen::CampaignScreen(QString consoleAddress, QString phoneLink, QString channelAddress, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_consoleAddress(std::move(consoleAddress))
    , m_phoneLink(std::move(phoneLink))
    , m_channelAddress(std::move(channelAddress))
{
    setObjectName(QStringLiteral("CampaignScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الاعلان في المنصة"));
    setBody(new QWidget);
}
