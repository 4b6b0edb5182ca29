#pragma once
// The coin-earning button: a rewarded video of network Orvane that pays 100 coins.
#include "platform/core/runtime.h"

class CoinEarnAds : public platform::Component {
  public:
    static CoinEarnAds* Instance() { return instance_; }

    platform::GameObject* AdsCoindobject = nullptr;  // shown while the earned coins are added
    bool adscod = false;  // from a coin-earning request until its coins have been added

    void AdsCoin();
    platform::Sequence EndShow();

    void Start() override;
    void OnDestroy() override;

  private:
    static CoinEarnAds* instance_;
};
