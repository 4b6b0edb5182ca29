/*
 * Gives the ball's three states fixed 32-bit values and declares a state-to-text function.
 */
#pragma once
#include <cstdint>

enum class PlayerState : int32_t { Prepare = 0, Living = 1, Die = 2 };

const char* PlayerStateName(PlayerState s);
