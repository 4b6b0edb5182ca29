#pragma once
// Turns the primary pointer into one-frame gesture flags: a tap when a press begins, and one swipe
// direction once a drag goes beyond the dead zone.
#include "platform/core/math.h"
#include "platform/core/object.h"

class MobileInputSwipe : public platform::Component {
  public:
    static constexpr float DEADZON = 100.0f;
    static MobileInputSwipe* instance() { return instance_; }

    bool Tap() const { return tap; }
    platform::Vector2 SwipeDelta() const { return swipeDelta; }
    bool SwipeLeft() const { return swipeLeft; }
    bool SwipeRight() const { return swipeRight; }
    bool SwipeUP() const { return swipeUp; }
    bool SwipeDown() const { return swipeDown; }

    void Awake() override { instance_ = this; }
    // A destroyed detector must not be read through a dangling pointer: its flags then read as false.
    void OnDestroy() override {
        if (instance_ == this) instance_ = nullptr;
    }
    void Update() override;

  private:
    void Reset() {
        swipeDelta = platform::Vector2(0.0f);
        startTouch = platform::Vector2(0.0f);
    }
    // The newest detector.
    static MobileInputSwipe* instance_;
    bool tap = false, swipeLeft = false, swipeRight = false, swipeUp = false, swipeDown = false;
    platform::Vector2 swipeDelta{0.0f};
    platform::Vector2 startTouch{0.0f};  // zero: nothing tracked
};
