#pragma once
// The "sidebar" placement: takes the first queued campaign with a side-bar
// entry out of the queue (so side bars shown one after the other rotate
// through it) and has the manager refill an emptied queue. Its picture is
// scaled down to the column, with a margin of 8; the impression counts once
// the picture is fully visible, a tap opens the campaign's link.
#include "widgets/ads/ad_container.h"

class FittedPicture;

class AdContainerSideBARWeb : public AdContainer {
    Q_OBJECT
public:
    AdContainerSideBARWeb(QString placement, std::shared_ptr<AdManager> adManager, QWidget* parent = nullptr);
    FittedPicture* picture() const { return m_picture; }

protected:
    std::optional<cloud::ValueMap> choose() override;
    void build() override;
    bool refreshesQueue() const override { return false; }
    bool refillsQueue() const override { return true; }

private:
    FittedPicture* m_picture = nullptr;
};
