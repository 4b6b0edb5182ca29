#pragma once
// Network Orvane's banner, served straight through its SDK, at the bottom of the screen.
#include <memory>
#include <string>

#include "platform/ads/orvane_sdk.h"
#include "platform/core/runtime.h"

class OrvaneBanner : public platform::Component {
  public:
    std::unique_ptr<platform::ads::orvane::BannerView> bannerView;
    std::string appId;
    std::string bannerid;

    void RequestBanner();

    void Start() override;
    void OnDisable() override;
};
