#include "app/autoplay_hand.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/input/input.h"

using namespace platform;

AutoplayHand::AutoplayHand(uint32_t seed) : state_(seed ? seed : 1u) {
    DrawNextFrames();
}

// Its own small generator (xorshift32): the hand must not take draws from the game's random source,
// or it would change the levels a seed gives.
float AutoplayHand::Uniform(float lo, float hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void AutoplayHand::DrawNextFrames() {
    // About one drag in eight is a flick faster than a frame; the rest take 2 to 6 frames.
    nextFrames_ = Uniform(0.0f, 1.0f) < 0.125f ? 0 : 2 + static_cast<int>(Uniform(0.0f, kLongestDrag - 1.0f));
}

void AutoplayHand::Drag(Vector2 delta, float maxDrift) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    frames_ = nextFrames_;
    DrawNextFrames();
    delta_ = delta;
    // Across the drag's direction, ending up to maxDrift off the straight line, either way.
    const float len = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const Vector2 across = len > 0 ? Vector2(-delta.y / len, delta.x / len) : Vector2(0.0f);
    drift_ = across * Uniform(-maxDrift, maxDrift);
    // Centred on a point near the middle of the screen, and wholly on it.
    const Vector2 span = delta_ + drift_;
    from_ = Vector2(w * Uniform(0.38f, 0.62f), h * Uniform(0.35f, 0.6f)) - span * 0.5f;
    auto keepOn = [](float start, float extent, float size) {
        const float lo = std::max(1.0f, 1.0f - extent);
        const float hi = std::min(size, size - extent) - 1.0f;
        return std::max(lo, std::min(start, hi));
    };
    from_.x = keepOn(from_.x, span.x, w);
    from_.y = keepOn(from_.y, span.y, h);

    Input::QueuePointerDown(from_.x, from_.y);
    elapsed_ = 0;
    if (frames_ == 0) {
        const Vector2 end = At(1);
        Input::QueuePointerMove(end.x, end.y);
        Input::QueuePointerUp(end.x, end.y);
        ++flicks_;
        framesLeft_ = -1;
        return;
    }
    framesLeft_ = frames_;
}

Vector2 AutoplayHand::At(int frame) const {
    const float t = frames_ == 0 ? 1.0f : std::clamp(static_cast<float>(frame) / frames_, 0.0f, 1.0f);
    // A thumb speeds up and slows down along the drag; it drifts off the line as it goes.
    const float along = t * t * (3.0f - 2.0f * t);
    return from_ + delta_ * along + drift_ * t;
}

void AutoplayHand::Tick() {
    if (framesLeft_ < 0) return;
    ++elapsed_;
    const Vector2 at = At(elapsed_);
    Input::QueuePointerMove(at.x, at.y);
    if (--framesLeft_ == 0) {
        Input::QueuePointerUp(at.x, at.y);
        framesLeft_ = -1;
    }
}
