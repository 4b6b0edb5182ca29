/*
 * Each frame clears the one-frame flags, lets the mouse and then the first touch begin or end a
 * press, and measures the drag from its start. Past the dead zone, the drag's longer axis picks
 * one swipe.
 */
#include "player/mobile_input_swipe.h"

#include <cmath>

#include "platform/core/runtime.h"
#include "platform/input/input.h"

using namespace platform;

MobileInputSwipe* MobileInputSwipe::instance_ = nullptr;

float MobileInputSwipe::DeadZone() {
    // On a screen 960 pixels high: 100 * 960 / 1920 = 50 pixels.
    return DEADZON * static_cast<float>(Screen::height()) / kDeadZoneHeight;
}

void MobileInputSwipe::Begin() {
    tap = true;
    startTouch = Input::mousePosition();
    swipedUpThisPress = pressEnded = false;
}

void MobileInputSwipe::Update() {
    tap = swipeLeft = swipeRight = swipeUp = swipeDown = false;
    // Cleared one Update after the release, so the up-swipe can still be read in the release
    // frame.
    if (pressEnded) swipedUpThisPress = pressEnded = false;

    if (Input::GetMouseButtonDown(0)) {
        Begin();
    } else if (Input::GetMouseButtonUp(0)) {
        Reset();
        pressEnded = true;
    }

    if (Input::touchCount() > 0) {
        TouchPhase phase = Input::GetTouch(0).phase;
        if (phase == TouchPhase::Began) {
            Begin();
        } else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
            Reset();
            pressEnded = true;
        }
    }

    swipeDelta = Vector2(0.0f);
    if (startTouch != Vector2(0.0f)) {
        if (Input::touchCount() > 0)
            swipeDelta = Input::GetTouch(0).position - startTouch;
        else if (Input::GetMouseButton(0))
            swipeDelta = Input::mousePosition() - startTouch;
    }

    if (Length(swipeDelta) > DeadZone()) {
        float x = swipeDelta.x, y = swipeDelta.y;
        // A tie counts as vertical: (80, 80) is an up-swipe.
        if (std::abs(x) > std::abs(y)) {
            (x < 0 ? swipeLeft : swipeRight) = true;
        } else {
            (y < 0 ? swipeDown : swipeUp) = true;
            if (y >= 0) swipedUpThisPress = true;
        }
        // Ends tracking, so one press gives at most one swipe; SwipeDelta() therefore reads zero
        // in the swipe's own frame.
        Reset();
    }
}
