#pragma once
// One input snapshot per frame, built from the events the backend queued since the last frame, so a
// press and a release between two frames are both seen.
#include <vector>

#include "platform/core/math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // What the game reads (pixels, origin bottom left, y up).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);
    static bool backKeyDown();

    // What backends feed (mouse button 0 only; touches by finger id).
    static void QueuePointerDown(float x, float y);
    static void QueuePointerMove(float x, float y);
    static void QueuePointerUp(float x, float y);
    static void QueueTouch(int fingerId, TouchPhase phase, float x, float y);
    static void QueueBackKey();
    // Builds this frame's snapshot from the queue (frame step 2).
    static void BeginFrame();
    static void Reset();
};

}  // namespace platform
