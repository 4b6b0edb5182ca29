#pragma once
// tumbleron --check-levels: lays attempts at every row of the level table with the game's own generator
// (the gameplay screen, headless, seeds 1..N) and searches each laid track for a line the ball can take,
// with exact timing and as a human plays (line_search.h). One line per row on `out`.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game_flow/level_data.h"
#include "player/line_search.h"

class GameManager;

namespace level_checker {

constexpr int kDefaultAttempts = 200;

// How a person plays, for the second count: releases up to 6 frames early or late, take-off speeds up to
// a quarter off, swipes no longer than a quarter of the screen's height, one more jump in the air to mend a
// take-off seen to go wrong.
constexpr int kHumanTiming = 6;
constexpr float kHumanStrength = 0.25f;
constexpr float kHumanSwipe = 0.25f;

struct Verdict {
    bool exact = false, human = false;
    float exactStuckZ = 0, humanStuckZ = 0;
};

// One attempt at `row`, laid from `seed` (the game's random source seeded with it just before the
// gameplay screen loads), searched under both models. The runtime is left holding the attempt's screen.
Verdict CheckAttempt(const LevelData& row, uint64_t seed);

// A fresh gameplay screen for an attempt from `seed`: the runtime and input reset, the random source
// seeded just before the screen loads, the level counters at their start. Returns the screen's game
// manager (null if it has none).
GameManager* LoadAttemptScreen(uint64_t seed);

// The ball's constants and the two models for the level now loaded (the gameplay screen's ball).
line_search::Ball BallOfScreen();
line_search::Model ExactModel();
line_search::Model HumanModel();

// Checks `attempts` seeds of every row, printing a line per row. Returns the exit code: 0 when every
// attempt has a line with exact timing, 1 otherwise (each such row and seed named on `out`).
int CheckLevels(const std::vector<LevelData>& rows, int attempts, std::FILE* out);

}  // namespace level_checker
