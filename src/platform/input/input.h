#pragma once
// One input snapshot per frame, built from the events the backend queued since the last frame.
//
// Backends (the window, the script player, the built-in player) push events as they arrive, in the
// order they happened, on the frame thread; positions are pixels with the origin at the bottom left and
// y up. Once a frame (frame step 2) BeginFrame() takes events from the front of the queue into the
// snapshot the game reads. A snapshot never holds a change that undoes or displaces one it already took:
// a press and the release of the same pointer, a release and the next press, a press and a move after it
// (the move would shift where the press was seen), a touch's began and ended, two back-key presses. Such
// an event and everything queued after it wait for the next frame. So every press is seen at its own
// position and every release at its own, at most one frame apart, and no quick tap or flick is lost.
// Moves before an edge are merged: only the last position counts.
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
    static bool GetMouseButtonDown(int button);  // pressed in this frame
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonUp(int button);    // released in this frame
    // The mouse's position or, while a finger is down, the first touch's.
    static Vector2 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);  // in the order the fingers went down
    static bool backKeyDown();         // the back key (Escape on a desktop) went down in this frame
    // What covers the screen (the share overlay) takes this frame's back key: the game does not see it.
    static void ConsumeBackKey();

    // What backends feed.
    // Mouse button 0 (or a pointer that acts like it): press, motion with or without the button held,
    // release, each where it happened.
    static void QueuePointerDown(float x, float y);
    static void QueuePointerMove(float x, float y);
    static void QueuePointerUp(float x, float y);
    // One finger, told apart by an id that stays the same from its began to its ended.
    static void QueueTouchBegan(int fingerId, float x, float y) {
        QueueTouch(fingerId, TouchPhase::Began, x, y);
    }
    static void QueueTouchMoved(int fingerId, float x, float y) {
        QueueTouch(fingerId, TouchPhase::Moved, x, y);
    }
    static void QueueTouchEnded(int fingerId, float x, float y) {
        QueueTouch(fingerId, TouchPhase::Ended, x, y);
    }
    // Any phase; Stationary counts as Moved. Canceled ends the touch like Ended.
    static void QueueTouch(int fingerId, TouchPhase phase, float x, float y);
    static void QueueBackKey();

    // A press the interface takes (a finger on a button) is not also a swipe for the game. Once claimed,
    // the game's reads above no longer see that pointer or finger, its later moves and its release
    // included; the claim ends after the frame in which the release was seen.
    static void ClaimPointer();
    static void ClaimTouch(int fingerId);
    // The same reads with claimed presses included: what the claimer itself looks at.
    static bool RawMouseButtonDown();
    static bool RawMouseButtonUp();
    static Vector2 RawPointerPosition();  // the mouse pointer's, touches left out
    static int rawTouchCount();
    static Touch GetRawTouch(int index);

    // Builds this frame's snapshot from the queue (frame step 2).
    static void BeginFrame();
    // Events still waiting for a later snapshot.
    static int queuedCount();
    // Forgets the snapshot and the queue (a fresh run, tests).
    static void Reset();
};

}  // namespace platform
