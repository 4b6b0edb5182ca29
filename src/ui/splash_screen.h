#pragma once
// The first screen: keeps the display awake, counts "3", "2", "1", then offers the start button, which
// asks for an interstitial and moves on to play.
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/ui/ui.h"

class SplashScreen : public platform::Component {
  public:
    platform::Text* CountDown = nullptr;
    platform::Button* StartBtn = nullptr;

    void StartBtnClick();
    platform::Sequence CountStart();
    // Not part of the screen's own flow: for a layout that wants to move on by itself, or show an
    // interstitial while it waits.
    platform::Sequence MainScean();
    platform::Sequence Adshow();

    void Start() override;

  private:
    void ShowCount(bool shown);
};
