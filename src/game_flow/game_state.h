/*
 * Numbers the game's states from 0 and declares their name lookup.
 */
#pragma once
#include <cstdint>

enum class GameState : int32_t {
    Prepare = 0,
    Playing = 1,
    Pause = 2,
    Revive = 3,
    GameOver = 4,
    PassLevel = 5
};

const char* GameStateName(GameState s);
