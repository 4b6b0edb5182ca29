#pragma once
// The ad policy: which network shows the banner, when an interstitial is shown (rules counted against
// game-state changes), which network serves a rewarded video, and what a finished video does. It
// talks to the networks only through their adapters, and lives for the whole run of the app.
#include <vector>

#include "ads/ad_types.h"
#include "platform/core/event.h"
#include "platform/core/runtime.h"

namespace KestrovGames {

class AdManager : public platform::Component, public AdPolicySettings {
  public:
    static AdManager* Instance() { return instance_; }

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
    platform::Subscription stateChanged_;  // heard while enabled
};

}  // namespace KestrovGames
