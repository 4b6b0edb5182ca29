#pragma once
// The ad policy: which network shows the banner, when an interstitial is shown (rules counted against
// game-state changes), which network serves a rewarded video, and what a finished video does. It
// talks to the networks only through their adapters, and lives for the whole run of the app.
#include <vector>

#include "ads/ad_types.h"
#include "platform/core/runtime.h"

namespace KestrovGames {

class AdManager : public platform::Component {
  public:
    static AdManager* Instance() { return instance_; }

    BannerAdType bannerAdType = BannerAdType::NONE;
    float showingBannerAdDelay = 0.5f;
    std::vector<ShowAdConfig> listShowInterstitialAdConfig;
    float showingRewardedVideoAdDelay = 0.2f;
    std::vector<RewardedAdType> listRewardedAdType;
    int minRewardedCoins = 40;
    int maxRewardedCoins = 80;  // excluded
    float rewardDelay = 0.2f;

    // Run-time state.
    std::vector<int> listShowAdCount;
    RewardedAdType readyAdType = RewardedAdType::PELLAR;
    bool isCalledback = false;
    bool isRewarded = false;

    void GameManager_GameStateChanged(GameState obj);
    bool IsRewardedVideoAdReady();
    void ShowRewardedVideoAd();
    void OnRewardedVideoClosed(bool isFinishedVideo);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static AdManager* instance_;
};

}  // namespace KestrovGames
