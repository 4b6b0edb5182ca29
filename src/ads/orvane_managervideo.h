#pragma once
// Network Orvane's rewarded videos: the revive, the free coins and the coin-earning button. Every
// component shares the SDK's one rewarded-video object and hears every event of it.
#include <string>
#include <vector>

#include "platform/ads/orvane_sdk.h"
#include "platform/core/event.h"
#include "platform/core/runtime.h"

// What both video components do alike: they hear the SDK's video, note whether it paid out, and load
// the next one after a failure or a close while the network is there.
class OrvaneRewardedVideo : public platform::Component {
  public:
    platform::ads::orvane::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    std::string appId;
    std::string rewardId;
    bool reward = false;

    void RequestRewardBasedVideo();
    bool IsVideoLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

    void Start() override;
    void OnDestroy() override;

  protected:
    // What the video's end means to the game: after `reward` is set, and before it is cleared.
    virtual void HandleRewardBasedVideoRewarded() {}
    virtual void HandleRewardBasedVideoClosed() {}

  private:
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);

    std::vector<platform::Subscription> videoEvents_;  // from Start until destroyed
};

class OrvaneManagervideo : public OrvaneRewardedVideo {
  public:
    static OrvaneManagervideo* Instance() { return instance_; }

    // Set by ShowRewardAdd (revive, free coins) and cleared by ShowRewardAdd2 (coin-earning button):
    // which kind of request the video on show answers.
    bool Adschek = false;

    void ShowRewardAdd();
    void ShowRewardAdd2();

    void Awake() override;
    void OnDestroy() override;

  protected:
    void HandleRewardBasedVideoClosed() override;
    void HandleRewardBasedVideoRewarded() override;

  private:
    static OrvaneManagervideo* instance_;
};

// The same video without game effects, for a button of its own.
class OrvaneManagervideo2 : public OrvaneRewardedVideo {
  public:
    static OrvaneManagervideo2* Instance() { return instance_; }

    void ShowRewardAdd();

    void Awake() override;
    void OnDestroy() override;

  private:
    static OrvaneManagervideo2* instance_;
};
