#include "platform/device/install_dir.h"

#include <system_error>

namespace platform {

std::filesystem::path InstalledDataDirFor(const std::filesystem::path& program) {
    if (program.empty() || !program.has_parent_path()) return {};
    const std::filesystem::path dir = program.parent_path().parent_path() / "share" / "tumbleron";
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

std::filesystem::path InstalledDataDir() {
    // Linux names the running binary here, through any symbolic link it was started by.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : InstalledDataDirFor(self);
}

}  // namespace platform
