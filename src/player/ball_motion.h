#pragma once
// The ball's rules of vertical motion, as plain functions, for the ball itself and for anything that must
// foresee where it will be.
//
// The height moves in whole steps of kStep, whatever the frame rate: a frame's time left over waits for
// the next frame. So a swipe jumps as high and as far on a slow phone as on a fast one, and at 60 frames a
// second every frame is exactly one step.
namespace ball_motion {

constexpr float kStep = 1.0f / 60.0f;

// Every probe of the ball starts at its centre and reaches this far beyond its collider's radius: far
// enough to find the ground it rests on through any rounding, near enough that the ball dies only where
// it is seen to touch.
constexpr float kProbeReach = 0.1f;

struct Vertical {
    float height = 0;  // of the ball's centre above its resting height; never below 0
    float speed = 0;   // up positive
};

// One step of `dt`: gravity first, down to a terminal speed equal to it; then the height, with the new
// speed and gravity's own half step. The height stops at 0.
inline Vertical Step(Vertical v, float gravity, float dt) {
    v.speed = v.speed > gravity ? v.speed + gravity * dt : gravity;
    const float h = v.height + v.speed * dt + 0.5f * gravity * dt * dt;
    v.height = h <= 0.0f ? 0.0f : h;
    return v;
}

// The vertical motion over frames of any length.
struct Fall {
    Vertical state;     // after the whole steps taken so far
    float carried = 0;  // frame time not yet stepped, under kStep

    // Moves on by `dt` of game time: every whole step it now has time for.
    void Advance(float gravity, float dt) {
        carried += dt;
        while (carried >= kStep) {
            state = Step(state, gravity, kStep);
            carried -= kStep;
        }
    }
    // Where the ball is now: the steps taken and the part of a step carried over, so that it moves
    // smoothly at frame rates above the step's. Exactly the stepped height when nothing is carried.
    float Height(float gravity) const { return Step(state, gravity, carried).height; }
};

}  // namespace ball_motion
