// The service objects every screen brings along. They survive screen loads: the copies a later screen
// makes remove themselves, so the first ones keep their state for the whole run.
#include "ads/orvane_manager_int.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/core/runtime.h"
#include "services/coin_manager.h"
#include "services/daily_reward_manager.h"
#include "services/share_manager.h"

using namespace platform;

void screens::BuildServices() {
    CreateObject("CoinManager")->AddComponent<KestrovGames::CoinManager>();
    const GameAssets& a = GameAssets::Get();

    auto* share = CreateObject("ShareManager")->AddComponent<KestrovGames::ShareManager>();
    share->appUrl = a.share.appUrl;
    share->titterAddress = a.share.tweetAddress;
    share->feedDialogAddress = a.share.feedDialogAddress;
    share->fbAppID = a.share.fbAppID;
    share->pictureUrl = a.share.pictureUrl;

    CreateObject("DailyRewardManager")->AddComponent<KestrovGames::DailyRewardManager>();

    auto* interstitials = CreateObject("OrvaneManagerInt")->AddComponent<OrvaneManagerInt>();
    interstitials->appId = a.ads.orvaneAppId;
    interstitials->fullId = a.ads.orvaneInterstitialId;
}
