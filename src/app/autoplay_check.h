#pragma once
// The built-in player's first attempts, next to the level checker's verdicts on the very tracks it met:
// for each seed, the gameplay screen at a level, the player playing it from the play button until it
// passes the level or the ball dies; the track laid meanwhile is searched as the checker searches one.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game_flow/level_data.h"

namespace autoplay_check {

struct Attempt {
    bool passed = false;  // the player passed the level
    bool exact = false;   // the track it met has a line with exact timing (as far as it was laid)
    bool human = false;   // ... and one a person can count on
    int frames = 0;       // frames played
};

// The player's first attempt at `level` (its row from `rows`) with the game's random source seeded with
// `seed` before the gameplay screen loads.
Attempt Play(const std::vector<LevelData>& rows, int level, uint64_t seed);

// Seeds 1..attempts at each level: a line per level on `out`. Returns 0 when the player passed every
// attempt whose track a person could pass, 1 otherwise (those seeds named).
int CheckLevels(const std::vector<LevelData>& rows, const std::vector<int>& levels, int attempts,
                std::FILE* out);

}  // namespace autoplay_check
