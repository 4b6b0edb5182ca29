#pragma once
// Turns the primary pointer into one-frame gesture flags: a tap when a press begins, and one swipe
// direction once a drag goes beyond the dead zone, a share of the screen's height so that the same thumb
// movement counts on every phone.
#include "platform/core/math.h"
#include "platform/core/object.h"

class MobileInputSwipe : public platform::Component {
  public:
    // The dead zone in pixels on a screen of kDeadZoneHeight pixels; DeadZone() scales it to the screen.
    static constexpr float DEADZON = 100.0f;
    static constexpr float kDeadZoneHeight = 1920.0f;
    static float DeadZone();
    static MobileInputSwipe* instance() { return instance_; }

    bool Tap() const { return tap; }
    platform::Vector2 SwipeDelta() const { return swipeDelta; }
    bool SwipeLeft() const { return swipeLeft; }
    bool SwipeRight() const { return swipeRight; }
    bool SwipeUP() const { return swipeUp; }
    bool SwipeDown() const { return swipeDown; }
    // An up-swipe was recognised during the press that is held now or was released in this frame: the
    // ball reads it at the release, which comes frames after the swipe.
    bool SwipedUpThisPress() const { return swipedUpThisPress; }

    void Awake() override { instance_ = this; }
    // A destroyed detector must not be read through a dangling pointer: its flags then read as false.
    void OnDestroy() override {
        if (instance_ == this) instance_ = nullptr;
    }
    void Update() override;
    // Reads this frame's input before the ball does, so a swipe recognised in its release frame
    // already counts for that release.
    int ExecutionOrder() const override { return -200; }

  private:
    void Begin();  // a press began: a tap, and tracking from the pointer
    void Reset() {
        swipeDelta = platform::Vector2(0.0f);
        startTouch = platform::Vector2(0.0f);
    }
    // The newest detector.
    static MobileInputSwipe* instance_;
    bool tap = false, swipeLeft = false, swipeRight = false, swipeUp = false, swipeDown = false;
    bool swipedUpThisPress = false;
    bool pressEnded = false;  // the press ended in the last frame: forget its swipe now
    platform::Vector2 swipeDelta{0.0f};
    platform::Vector2 startTouch{0.0f};  // zero: nothing tracked
};
