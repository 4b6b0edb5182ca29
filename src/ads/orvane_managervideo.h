#pragma once
// Network Orvane's rewarded videos: the revive, the free coins and the coin-earning button. Every
// component shares the SDK's one rewarded-video object and hears every event of it.
#include <string>

#include "platform/ads/orvane_sdk.h"
#include "platform/core/runtime.h"

class OrvaneManagervideo : public platform::Component {
  public:
    static OrvaneManagervideo* Instance() { return instance_; }

    // Set by ShowRewardAdd (revive, free coins) and cleared by ShowRewardAdd2 (coin-earning button):
    // which kind of request the video on show answers.
    bool Adschek = false;
    platform::ads::orvane::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    std::string appId;
    std::string rewardId;
    bool reward = false;

    void RequestRewardBasedVideo();
    void ShowRewardAdd();
    void ShowRewardAdd2();
    bool IsVideoLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded();

    static OrvaneManagervideo* instance_;
};

// The same video without game effects, for a button of its own.
class OrvaneManagervideo2 : public platform::Component {
  public:
    static OrvaneManagervideo2* Instance() { return instance_; }

    platform::ads::orvane::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    std::string appId;
    std::string rewardId;
    bool reward = false;

    void RequestRewardBasedVideo();
    void ShowRewardAdd();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static OrvaneManagervideo2* instance_;
};
