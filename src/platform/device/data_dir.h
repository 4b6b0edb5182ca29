#pragma once
#include <filesystem>

namespace platform {

// Where prefs and the game's files live when --data-dir is not given:
// $XDG_DATA_HOME/tumbleron if that is set and absolute, else $HOME/.local/share/tumbleron,
// else ./tumbleron-data. Does not create the directory.
std::filesystem::path DefaultDataDir();

// The app's persistent data directory for this run (set by the app at start; DefaultDataDir() until then).
std::filesystem::path PersistentDataPath();
void SetPersistentDataPath(const std::filesystem::path& dir);

}  // namespace platform
