#pragma once
// Keys and gamepad buttons for a player at a computer. Each request becomes the drag a finger would
// make (a sideways drag for a lane change, an upward one for a jump), fed into the same input queue,
// so the game's rules and the trace see one kind of input.
#include <deque>

#include "platform/core/math.h"
#include "platform/input/desktop_action.h"

class DesktopControls {
  public:
    // From the backend, as keys and buttons go down.
    void OnAction(platform::DesktopAction action);
    // At the start of every frame's input step.
    void Tick();

  private:
    void Act(platform::DesktopAction action);
    std::deque<platform::DesktopAction> pending_;
    bool dragging_ = false;
    platform::Vector2 dragEnd_{0.0f};
};
