// The desktop URL opener, with a stand-in xdg-open found first on PATH.
#include "platform/device/url.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/device/debug.h"

namespace {

namespace fs = std::filesystem;

TEST(UrlOpener, StartsWithTheDefaultSigpipeAndTheAddressAsOneArgument) {
    const fs::path dir = fs::path(TUMBLERON_TEST_TMP) / ("url-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "seen";
    // Writes its ignored-signal mask and its arguments, one a line.
    testfiles::WriteText(dir / "xdg-open", "#!/bin/sh\ngrep SigIgn /proc/$$/status > '" + out.string() +
                                               "'\nprintf '%s\\n' \"$#\" \"$1\" >> '" + out.string() + "'\n");
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
    // The game runs with SIGPIPE ignored.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);

    const bool started = platform::Url::SpawnDesktopOpener("https://example.org/a b;$(touch x)");

    std::signal(SIGPIPE, oldHandler);
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(started);
    const std::string seen = testfiles::ReadText(out);
    fs::remove_all(dir);
    // SIGPIPE is signal 13: bit 0x1000 of the mask.
    const std::size_t mask = seen.find("SigIgn:");
    ASSERT_NE(mask, std::string::npos) << seen;
    const unsigned long long ignored = std::strtoull(seen.c_str() + mask + 7, nullptr, 16);
    EXPECT_EQ(ignored & 0x1000ull, 0ull) << seen;
    EXPECT_NE(seen.find("\n1\nhttps://example.org/a b;$(touch x)\n"), std::string::npos) << seen;
}

}  // namespace
