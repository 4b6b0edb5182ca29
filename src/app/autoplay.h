#pragma once
// The built-in player. It plays only through the input a person has: drags made by its hand
// (AutoplayHand: thumb-shaped, a few frames long, started near the centre, with drift and now and then a
// flick inside one frame) fed into the runtime's input queue. It reads the world ahead through ray casts
// and positions, never moves the ball, and presses the interface's buttons as a finger would;
// AutoplayPlanner decides its moves on the track.
#include <cstdint>

#include "app/autoplay_hand.h"
#include "app/autoplay_planner.h"
#include "game_flow/game_state.h"
#include "platform/core/math.h"

class AutoplayDriver {
  public:
    // Called at the start of every frame's input step.
    void Tick();

    int jumpsStarted() const { return jumps_; }
    int laneChangesStarted() const { return laneChanges_; }

    const AutoplayHand& hand() const { return hand_; }

  private:
    // Presses the button the state calls for; true while the interface, not the track, has the turn.
    bool PressButtons(GameState state);
    // The same for the screens around play (splash, characters) and the back key's dialogs.
    bool PressAppButtons();
    void PlanJump(float takeoffSpeed);
    void PlanLaneChange(float fromX, int direction);

    AutoplayHand hand_;
    AutoplayPlanner planner_;
    int buttonWait_ = 0;
    int jumps_ = 0, laneChanges_ = 0;
};
