#pragma once
// Network Pellar's banner, served straight through its SDK, at the bottom centre.
#include <string>

#include "platform/core/runtime.h"

class PellarBanner : public platform::Component {
  public:
    static PellarBanner* Instance() { return instance_; }

    bool ADShow = true;  // false hides the banner (kept loaded) every frame
    std::string gameId;
    std::string placementId = "banner";
    bool testMode = true;

    platform::Sequence ShowBannerWhenReady();
    void Hidebanner() {}

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static PellarBanner* instance_;
};
