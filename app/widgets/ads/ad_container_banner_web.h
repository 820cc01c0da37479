#pragma once
// The "webbanner" placement: the first queued campaign with a banner entry,
// its picture scaled to fit the space; the impression counts once the
// picture is fully visible, a tap opens the campaign's link.
#include "widgets/ads/ad_container.h"

class FittedPicture;

class AdContainerBannerWeb : public AdContainer {
    Q_OBJECT
public:
    AdContainerBannerWeb(QString placement, std::shared_ptr<AdManager> adManager, QWidget* parent = nullptr);
    FittedPicture* picture() const { return m_picture; }

protected:
    void build() override;

private:
    FittedPicture* m_picture = nullptr;
};
