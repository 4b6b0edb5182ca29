#pragma once
// The coin-earning button: a rewarded video of network Orvane that pays 100 coins.
#include "platform/core/runtime.h"

class CoinEarnAds : public platform::Component {
  public:
    static CoinEarnAds* Instance() { return instance_; }

    platform::GameObject* AdsCoindobject = nullptr;  // shown for a while once the earned coins are in
    bool adscod = false;  // from a coin-earning request until its coins have been added

    void AdsCoin();
    // The hundred coins, credited and stored in the frame of the video's reward.
    static void PayCoins();
    // The badge's three seconds on screen after the reward.
    platform::Sequence EndShow();

    void Start() override;
    void OnDestroy() override;

  private:
    static CoinEarnAds* instance_;
};
