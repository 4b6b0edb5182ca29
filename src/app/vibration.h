#pragma once
// A short buzz of the device (where it has one) when the ball dies and when a level is passed, never
// while the sound switch is off: a player who silenced the game asked for quiet.
#include "game_flow/game_manager.h"

// How long the device buzzes for the game's change of state from `from` to `to`, in milliseconds; 0
// for none. A death is the move from play to the revive offer or straight to game over (declining the
// offer later is no second death).
int VibrationFor(GameState from, GameState to, bool muted);

// From now on the game's changes of state buzz through `vibrate` (called with the milliseconds), each
// traced as `vibrate`. Calling it again replaces the function.
void FollowGameForVibration(void (*vibrate)(int milliseconds));
