#pragma once
// The tumbleron binary's options. Parsing only: the caller decides what each one does.
#include <cstdint>
#include <optional>
#include <string>

// --clock: the device clock's starting wall time and its time-zone offset.
struct ClockSetting {
    int64_t localEpochSeconds;  // the local wall time read as if it were UTC, seconds since 1970
    int utcOffsetMinutes;       // local minus UTC
};

struct Options {
    bool headless = false, autoplay = false, help = false, offline = false, fullscreen = false;
    bool fixedStep = false;  // window frames of exactly 1/60 s of game time
    bool explore = false;    // the built-in player also wanders about the interface (soak runs)
    std::optional<uint64_t> seed;
    std::optional<int64_t> frames;
    std::string dataDir, scriptPath, tracePath, screen;  // empty = not given
    std::string recordPath, replayPath;                  // empty = not given
    int width = 540, height = 960;
    std::optional<int> frameRate;  // headless frames of 1/frameRate s instead of 1/60 s
    std::optional<ClockSetting> clock;
    std::optional<int> checkLevels;  // attempts per row of the level table to check, instead of playing
};

// Reads argv[1..argc-1]; both "--opt value" and "--opt=value" are accepted. Returns true on success;
// on failure `error` names the bad option or argument and why, and `out` may be partly filled.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);

// The --help text: every option, one line each.
std::string UsageText();
