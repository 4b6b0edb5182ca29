#pragma once
// What the stand-in ad networks and share sheet put on the screen, as interface elements over
// everything else: the placeholder advertisement with its countdown and close button ("adCloseBtn"),
// the banners at the bottom centre, and the share overlay with its close button ("shareCloseBtn").
// One instance for the whole run, on a canvas of its own.
#include <string>
#include <vector>

#include "platform/ads/ad_networks.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace platform {

class StandInOverlay : public Component {
  public:
    static StandInOverlay* Instance() { return instance_; }
    // Builds the overlay's canvas and elements (a later copy removes itself).
    static StandInOverlay* Create();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // After the game's own steps, so what it shows is this frame's.
    int ExecutionOrder() const override { return 10000; }

  private:
    void Build();
    static StandInOverlay* instance_;

    RectTransform* adPanel_ = nullptr;
    Text* adTitle_ = nullptr;
    Text* adNetwork_ = nullptr;
    Text* adCountdown_ = nullptr;
    Text* adHint_ = nullptr;
    RectTransform* adClose_ = nullptr;
    RectTransform* banners_[2] = {nullptr, nullptr};
    Text* bannerLabels_[2] = {nullptr, nullptr};
    RectTransform* sharePanel_ = nullptr;
    Text* shareTitle_ = nullptr;
    Text* shareSubject_ = nullptr;
    Text* shareText_ = nullptr;
    RawImage* sharePicture_ = nullptr;
    std::string shownPicture_;
    std::vector<ads::VisibleBanner> banners;  // reused each frame
    int shownSeconds_ = -1;
    const void* shownAd_ = nullptr;
};

}  // namespace platform
