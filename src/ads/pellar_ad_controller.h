/*
 * Readiness is answered directly from the SDK, while each show call starts a sequence that waits
 * out its delay first; a rewarded video's result goes on to AdManager only if it was finished.
 */
#pragma once
// Network Pellar's adapter: the ad policy's only way to Pellar's SDK.
#include <string>

#include "platform/ads/pellar_sdk.h"
#include "platform/core/runtime.h"

namespace KestrovGames {

class PellarAdController : public platform::Component {
  public:
    static PellarAdController* Instance() { return instance_; }

    std::string pellarAdID;
    std::string bannerAdPlacementID = "banner";
    std::string videoAdPlacementID = "video";
    std::string rewardedVideoAdPlacementID = "rewardedVideo";
    bool enableTestMode = false;

    void ShowBanner(float delay);
    void HideBanner(bool destroyBanner);
    bool IsInterstitialReady() const;
    void ShowInterstitial(float delay);
    bool IsRewardedVideoReady() const;
    void ShowRewardedVideo(float delay);
    void OnPellarRewardedAdShowResult(platform::ads::pellar::ShowResult result);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // After the delay, asks for a load each time five more seconds pass without a loaded banner.
    platform::Sequence CRShowBanner(float delay);
    // Tests readiness again after the delay and shows nothing if the ad is no longer ready.
    platform::Sequence CRShowInterstitial(float delay);
    platform::Sequence CRShowRewardedVideo(float delay);

    static PellarAdController* instance_;
};

}  // namespace KestrovGames
