#pragma once
// Network Orvane's interstitials: one kept loaded for the whole run of the app, shown after each
// death, from the splash screen and on character selection.
#include <memory>
#include <string>

#include "platform/ads/orvane_sdk.h"
#include "platform/core/runtime.h"

class OrvaneManagerInt : public platform::Component {
  public:
    static OrvaneManagerInt* Instance() { return _instance; }

    std::unique_ptr<platform::ads::orvane::InterstitialAd> interstitial;
    std::string appId;
    std::string fullId;

    void RequestInterstitial();
    void ShowAd();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void HandleOnAdLoaded();
    // The object whose event is being handled when a new one is requested: kept until the next request.
    std::unique_ptr<platform::ads::orvane::InterstitialAd> previous_;
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdClosed();

    static OrvaneManagerInt* _instance;
};
