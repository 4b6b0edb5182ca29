#pragma once
// The start-up every backend makes before its first frame, in this order: the game's data and screens,
// then the run's trace and first screen, then its seed, preferences, ad networks and network. What is
// a backend's own (its clock, its window or page, its frame loop) stays with it.
#include <filesystem>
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
