#pragma once
// The built-in player. It plays only through the input a person has: synthetic drags fed into the
// runtime's input queue. It reads the world ahead through ray casts and positions, never moves the ball.
#include <cstdint>

#include "app/autoplay_planner.h"
#include "platform/core/math.h"

class AutoplayDriver {
  public:
    // Called at the start of every frame's input step.
    void Tick();

    int jumpsStarted() const { return jumps_; }
    int laneChangesStarted() const { return laneChanges_; }

  private:
    struct Drag {
        bool active = false;
        platform::Vector2 from{0.0f}, to{0.0f};
        int framesLeft = 0;
    };
    void StartDrag(platform::Vector2 from, platform::Vector2 to);
    // A drag is released this many frames after its press.
    static constexpr int kDragFrames = 1;
    void PlanJump(float takeoffSpeed);
    void PlanLaneChange(float fromX, int direction);

    AutoplayPlanner planner_;
    Drag drag_;
    float lastCameraY_ = 0, cameraRise_ = 0;  // the camera's height, and its change over the last frame
    int jumps_ = 0, laneChanges_ = 0;
};
