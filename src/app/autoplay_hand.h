#pragma once
// The built-in player's hand: turns "drag this far" into pointer events shaped like a thumb's. Each drag
// starts somewhere near the middle of the screen, lasts a few frames with the speed of a real swipe
// (slow, fast, slow), wanders a little across its direction, and now and then is a flick so quick that
// press, move and release all fall between two frames. It knows nothing of the game.
#include <cstdint>

#include "platform/core/math.h"

class AutoplayHand {
  public:
    explicit AutoplayHand(uint32_t seed = 20240611u);

    // A drag is under way (pressed, not yet released).
    bool busy() const { return framesLeft_ >= 0; }
    // How many frames after its press the next drag's release is seen (at least 1: a flick inside one
    // frame is still seen as a press, then a release in the next frame). Fixed until that drag starts,
    // so the player can plan with it.
    int nextReleaseDelay() const { return nextFrames_ == 0 ? 1 : nextFrames_; }
    // The longest a drag takes, press to release: what the player allows for a move it has yet to start.
    static constexpr int kLongestDrag = 6;

    // Starts a drag covering `delta` pixels (y up), wandering up to `maxDrift` pixels across its
    // direction. The press is queued at once.
    void Drag(platform::Vector2 delta, float maxDrift);
    // Queues this frame's moves and the release; call once a frame before the input snapshot.
    void Tick();

    int flicks() const { return flicks_; }

  private:
    float Uniform(float lo, float hi);
    platform::Vector2 At(int frame) const;  // where the pointer is `frame` frames after the press
    void DrawNextFrames();

    uint32_t state_;
    platform::Vector2 from_{0.0f}, delta_{0.0f}, drift_{0.0f};
    int frames_ = 0;       // the drag's length in frames (0: a flick inside one frame)
    int elapsed_ = 0;      // frames since the press
    int framesLeft_ = -1;  // -1: no drag
    int nextFrames_ = 0;
    int flicks_ = 0;
};
