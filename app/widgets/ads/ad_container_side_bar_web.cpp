/*
 * Takes a campaign off the manager's queue and shows its picture inside the content's margin. That
 * margin is part of what the base class measures, so it must be in view too before the impression
 * counts.
 */
#include "widgets/ads/ad_container_side_bar_web.h"

#include "resources/ad_manager.h"
#include "widgets/ads/fitted_picture.h"

#include <QVBoxLayout>

AdContainerSideBARWeb::AdContainerSideBARWeb(QString placement, std::shared_ptr<AdManager> adManager,
                                             QWidget* parent)
    : AdContainer(std::move(placement), std::move(adManager), 1.0, parent)
{
    setObjectName(QStringLiteral("AdContainerSideBARWeb"));
}

std::optional<cloud::ValueMap> AdContainerSideBARWeb::choose()
{
    // Removes the campaign, so another side bar on the same manager chooses from what is left; the
    // base class then asks for a refill.
    return manager()->takeNextAd(placement());
}

void AdContainerSideBARWeb::build()
{
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(8, 8, 8, 8);
    m_picture = new FittedPicture(m_content);
    m_picture->setObjectName(QStringLiteral("sidebarPicture"));
    m_picture->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_picture);
    clickThrough(m_picture);
    connect(m_picture, &toolkit::NetworkImage::loaded, this, &AdContainerSideBARWeb::contentReady);
    const cloud::Value url = entry().value(QStringLiteral("ImageURL"));
    m_picture->setAddress(url.isText() ? url.asText() : QString());
}
