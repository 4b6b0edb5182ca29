#pragma once
// The built-in player. It plays only through the input a person has: drags made by its hand
// (AutoplayHand: thumb-shaped, a few frames long, started near the centre, with drift and now and then a
// flick inside one frame) fed into the runtime's input queue. It reads the world ahead through ray casts
// and positions, never moves the ball; AutoplayPlanner decides what to do. The one exception: the gameplay
// screen has no play button yet, so it starts each attempt by calling GameManager::PlayingGame(), as that
// button will.
#include <cstdint>

#include "app/autoplay_hand.h"
#include "app/autoplay_planner.h"
#include "platform/core/math.h"

class AutoplayDriver {
  public:
    // Called at the start of every frame's input step.
    void Tick();

    int jumpsStarted() const { return jumps_; }
    int laneChangesStarted() const { return laneChanges_; }

    const AutoplayHand& hand() const { return hand_; }

  private:
    void PlanJump(float takeoffSpeed);
    void PlanLaneChange(float fromX, int direction);

    AutoplayHand hand_;
    AutoplayPlanner planner_;
    int jumps_ = 0, laneChanges_ = 0;
};
