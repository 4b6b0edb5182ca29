#include "platform/device/data_dir.h"

#include <cstdlib>

namespace platform {
namespace {
// An unset, empty or relative variable is ignored: a relative one would land the data wherever the
// binary happens to be started from.
const char* AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}
}  // namespace

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = AbsoluteEnv("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "tumbleron";
    if (const char* home = AbsoluteEnv("HOME"))
        return std::filesystem::path(home) / ".local" / "share" / "tumbleron";
    return std::filesystem::path(".") / "tumbleron-data";
}

}  // namespace platform

namespace platform {
namespace {
std::filesystem::path& DataPath() {
    static std::filesystem::path path;
    return path;
}
}  // namespace

std::filesystem::path PersistentDataPath() {
    return DataPath().empty() ? DefaultDataDir() : DataPath();
}
void SetPersistentDataPath(const std::filesystem::path& dir) {
    DataPath() = dir;
}

}  // namespace platform
