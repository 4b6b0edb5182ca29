#pragma once
// Files the game writes for itself and others read back (a screenshot a share attaches): written the way
// the preferences are, so a reader never sees half a file and nothing planted at a fixed temporary name
// can redirect the write.
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a new temporary file beside `path` (a unique name, created exclusively, readable by
// the owner only), syncs it, renames it over `path` and syncs the directory. False with `error` saying
// which step failed and why; `path` is then left as it was.
bool WriteFileDurably(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace platform
