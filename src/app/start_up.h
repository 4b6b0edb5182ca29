#pragma once
// The start-up every backend makes before its first frame, in this order: the game's data and screens,
// then the run's trace and first screen, then its seed, preferences, ad networks and network. What is
// a backend's own (its clock, its window or page, its frame loop) stays with it.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/command_line.h"

// Writes "tumbleron: <message>" to stderr and gives the exit code of a run that could not start.
int FailToStart(const std::string& message);

// Loads the assets and registers the screens. A bad data file is found here, before the first frame:
// returns false with `error` naming it.
bool LoadGame(std::string& error);

// The screen the run starts on (--screen, else the splash screen), and the trace if one is asked
// for; a trace on stdout takes the log off stderr. Returns false with `error` set on a bad option.
bool OpenRun(const Options& options, std::string& firstScreen, std::string& error);

// Seeds the run (--seed, else from entropy), opens the preferences in `dataDir`, and sets up the ad
// networks and whether the network is reachable.
void StartServices(const Options& options, const std::filesystem::path& dataDir);

// The file's bytes, or null when there is none.
nlohmann::json FileText(const std::filesystem::path& path);

// --record: opens the recording with what the run started from (the version, seed, screen size, clock,
// settings and `startingPrefs`, the text of prefs.json before the store opened it, or null). For the
// moment just before the first frame, once the screen has its size. False with `error` set.
bool StartRecording(const Options& options, const std::string& firstScreen,
                    const std::filesystem::path& dataDir, const nlohmann::json& startingPrefs,
                    const char* version, std::string& error);
