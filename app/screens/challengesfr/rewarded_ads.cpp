/*
 * Keeps one process-wide client pointer, null until set, without owning what it points to.
 */
#include "screens/challengesfr/rewarded_ads.h"

namespace duel {
namespace {
RewardedAdClient* g_client = nullptr;
}

RewardedAdClient* rewardedAdClient()
{
    return g_client;
}

void setRewardedAdClient(RewardedAdClient* client)
{
    g_client = client;
}

} // namespace duel
