#pragma once
// The mobile-ads client's rewarded ads, as the French duel start uses them.
// The desktop has no such client: rewardedAdClient() is nullptr unless one is
// installed (tests install fakes).
#include <QString>

#include <functional>
#include <memory>

namespace duel {

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    // Full-screen callbacks: the ad was dismissed; the ad failed to show.
    virtual void setFullScreenCallbacks(std::function<void()> onDismissed,
                                        std::function<void(QString error)> onFailedToShow) = 0;
    virtual void show(std::function<void()> onEarnedReward) = 0;
    virtual void dispose() = 0;
};

class RewardedAdClient {
public:
    virtual ~RewardedAdClient() = default;
    // Loads a rewarded ad of the build's unit; may throw when it cannot even try.
    virtual void load(std::function<void(std::shared_ptr<RewardedAd>)> onLoaded,
                      std::function<void(QString error)> onFailed) = 0;
};

RewardedAdClient* rewardedAdClient();
void setRewardedAdClient(RewardedAdClient* client); // not owned; nullptr: none

} // namespace duel
