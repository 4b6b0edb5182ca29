// An installed game finds its data beside its binary's folder, under whatever root it was unpacked.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/install_dir.h"

namespace fs = std::filesystem;
using platform::InstalledDataDirFor;

TEST(InstalledDataDir, IsShareTumbleronBesideTheProgramsFolder) {
    const fs::path root = fs::path(TUMBLERON_TEST_TMP) / "install-dir";
    fs::remove_all(root);
    fs::create_directories(root / "usr" / "games");
    fs::create_directories(root / "opt" / "bin");
    fs::create_directories(root / "usr" / "share" / "tumbleron");
    struct Case {
        fs::path program;
        fs::path expected;
    };
    const Case cases[] = {
        {root / "usr" / "games" / "tumbleron", root / "usr" / "share" / "tumbleron"},
        // No share/tumbleron beside this one: a build tree's binary uses its source's assets.
        {root / "opt" / "bin" / "tumbleron", {}},
        {"tumbleron", {}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(InstalledDataDirFor(c.program), c.expected) << c.program;
    fs::remove_all(root);
}
