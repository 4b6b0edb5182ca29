#pragma once
// Network Orvane's adapter for the ad policy. It keeps the policy's operations but does no ad work:
// network Orvane is served by the stand-alone components (OrvaneManagerInt, OrvaneManagervideo,
// OrvaneBanner), which talk to its SDK themselves.
#include "platform/core/runtime.h"

namespace KestrovGames {

class OrvaneController : public platform::Component {
  public:
    static OrvaneController* Instance() { return instance_; }

    void LoadAndShowBanner(float delay);
    void HideBanner() {}
    void RequestInterstitial() {}
    void RequestRewardedVideo() {}
    bool IsInterstitialReady() const { return false; }
    void ShowInterstitial(float delay);
    bool IsRewardedVideoReady() const { return false; }
    void ShowRewardedVideo(float delay);

    void Awake() override;
    void OnDestroy() override;

  private:
    platform::Sequence CRLoadAndShowBanner(float delay);
    platform::Sequence CRShowInterstitial(float delay);
    platform::Sequence CRShowRewardedVideoAd(float delay);

    static OrvaneController* instance_;
};

}  // namespace KestrovGames
