#pragma once
#include <filesystem>

namespace platform {

// The installed game's own files: share/tumbleron beside the folder the running program is in (for
// /usr/games/tumbleron, /usr/share/tumbleron), so a package unpacked under any root finds them. Empty
// when there is no such folder (a build tree, a browser).
std::filesystem::path InstalledDataDir();

// The same, for a program at `program` (the path of the binary itself).
std::filesystem::path InstalledDataDirFor(const std::filesystem::path& program);

}  // namespace platform
