#pragma once
// The coin-reward panel: counts a granted reward up on screen one coin at a time with a sound each, then
// spins a burst for three seconds and closes itself. The reward is credited by whoever grants it, before
// the panel opens.
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"

class RewardedCoinsController : public platform::Component {
  public:
    platform::RectTransform* sunbrust = nullptr;
    platform::Text* coinTxt = nullptr;

    platform::Sequence Rewarding(int amount);
    void StartReward(int coinAmount);
};
