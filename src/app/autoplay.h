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
    // Exploring, the player also wanders about the interface between levels (the services, the settings,
    // the character screen, the back key, taps anywhere), takes the revive when it is offered, and now and
    // then lets a jump go, so that a long run passes through every screen and state: what a soak needs.
    // Its whims come from its own generator seeded with `seed`, never from the game's random source.
    explicit AutoplayDriver(bool explore = false, uint32_t seed = 1u);

    // Called at the start of every frame's input step.
    void Tick();

    int jumpsStarted() const { return jumps_; }
    int laneChangesStarted() const { return laneChanges_; }

    const AutoplayHand& hand() const { return hand_; }
    const AutoplayPlanner& planner() const { return planner_; }

  private:
    // Presses the button the state calls for; true while the interface, not the track, has the turn.
    bool PressButtons(GameState state);
    // The same for the screens around play (splash, characters) and the back key's dialogs.
    bool PressAppButtons();
    void PlanJump(float takeoffSpeed);
    void PlanLaneChange(float fromX, int direction);
    // Between levels, while exploring: one press somewhere; true when it made one.
    bool Wander();
    uint32_t Draw(uint32_t below);

    AutoplayHand hand_;
    AutoplayPlanner planner_;
    int buttonWait_ = 0;
    int jumps_ = 0, laneChanges_ = 0;
    bool explore_ = false;
    uint32_t whim_ = 1u;
    int wanderLeft_ = 0;        // presses still to make before the button the state calls for
    bool wanderDrawn_ = false;  // this pause between levels has had its presses drawn
    int tapUp_ = -1;            // a tap's release waits a frame; -1: no tap under way
    platform::Vector2 tapAt_{0.0f};
    bool dropNextJump_ = false;
};
