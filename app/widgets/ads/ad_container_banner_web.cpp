/*
 * Fills the base class's content with one centred picture and hands it the banner entry's image
 * address; the base class does the choosing, counting and link opening, with a threshold of 1.0.
 */
#include "widgets/ads/ad_container_banner_web.h"

#include "widgets/ads/fitted_picture.h"

#include <QVBoxLayout>

AdContainerBannerWeb::AdContainerBannerWeb(QString placement, std::shared_ptr<AdManager> adManager, QWidget* parent)
    : AdContainer(std::move(placement), std::move(adManager), 1.0, parent)
{
    setObjectName(QStringLiteral("AdContainerBannerWeb"));
}

void AdContainerBannerWeb::build()
{
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new FittedPicture(m_content);
    m_picture->setObjectName(QStringLiteral("bannerPicture"));
    m_picture->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    clickThrough(m_picture);
    // Connected before the address is set, so that no finished load goes unnoticed.
    connect(m_picture, &toolkit::NetworkImage::loaded, this, &AdContainerBannerWeb::contentReady);
    m_picture->setAddress(entry().value(QStringLiteral("ImageURL")).isText()
                              ? entry().value(QStringLiteral("ImageURL")).asText()
                              : QString());
}
