#pragma once
// The ball's rules of play besides its vertical motion (ball_motion.h): what its probes decide in a frame,
// how a lane change moves it, and how strong a jump a drag gives. The ball plays by them, and so does
// whatever must foresee it on a track described rather than built (the level checker, the built-in
// player's planner): one set of rules, so the two cannot drift apart.
#include <cmath>

#include "platform/core/math.h"
#include "player/ball_motion.h"

namespace ball_rules {

// What a probe met, as the ball sees it.
enum class Contact { None, Ground, Obstacle, Wall };

// What a frame's roll comes to.
enum class Roll { On, Falls, HitsObstacle, ReachesWall };

// The probes of a rolling frame. `before` is the ball's centre before the frame's move (with the lane
// change's x of this frame), `after` after it; `height` is the new height above rest. `probe(origin, dir,
// length)` returns what the ball's probe would meet nearest. A gap under a ball on the ground is a fall;
// below only an obstacle counts; ahead, the probe sweeps the whole frame's travel, so a long frame cannot
// carry the ball through anything.
template <typename Probe>
Roll RollProbes(Probe&& probe, const platform::Vector3& before, const platform::Vector3& after, float height,
                float length) {
    const Contact below = probe(after, platform::Vector3(0, -1, 0), length);
    if (height == 0.0f && below == Contact::None) return Roll::Falls;
    if (below == Contact::Obstacle) return Roll::HitsObstacle;
    const Contact ahead = probe(before, platform::Vector3(0, 0, 1), length + (after.z - before.z));
    if (ahead == Contact::Obstacle) return Roll::HitsObstacle;
    if (ahead == Contact::Wall) return Roll::ReachesWall;
    return Roll::On;
}

// One lane change: from the ball's x towards the next lane in `dir` (-1 left, +1 right), never past the
// outer lanes (an outward swipe there holds the ball where it is for the change's whole time).
struct LaneMove {
    float startX = 0, endX = 0, t = 0;

    static LaneMove Toward(float x, float dir) {
        LaneMove m{x, x, 0.0f};
        if (dir < 0 && x > -2.0f)
            m.endX = x - 2.0f;
        else if (dir > 0 && x < 2.0f)
            m.endX = x + 2.0f;
        return m;
    }
    bool Running(float turnTime) const { return t < turnTime; }
    // A frame of it: the new x.
    float Step(float dt, float turnTime) {
        t += dt;
        return platform::Lerp(startX, endX, t / turnTime);
    }
    // Which way the side probes look: a blocked move looks left whichever way the swipe went.
    float Side() const { return startX < endX ? 1.0f : -1.0f; }
};

// The side probes of a lane change's frame, from the ball's centre: straight to the side, and only when
// that meets nothing, forward at 45 degrees.
template <typename Probe>
Contact SideProbes(Probe&& probe, const platform::Vector3& centre, float side, float length) {
    const Contact across = probe(centre, platform::Vector3(side, 0, 0), length);
    if (across != Contact::None) return across;
    return probe(centre, platform::Normalize(platform::Vector3(side, 0, 1)), length);
}

// The take-off speed of a vertical drag of `dy` world units (at the camera's depth 10), or 0 when the drag
// is too short to jump.
inline float TakeoffSpeed(float dy, float thresholdY, float jumpVelocity, float maxJumpVelocity) {
    dy = std::abs(dy);
    if (dy < thresholdY) return 0.0f;
    const float v = dy * jumpVelocity;
    return v >= maxJumpVelocity ? maxJumpVelocity : v;
}

}  // namespace ball_rules
