// The desktop URL opener, with a stand-in xdg-open found first on PATH.
#include "platform/device/url.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/frame_services.h"
#include "platform/device/debug.h"

namespace {

namespace fs = std::filesystem;

// Ticks the frame services, as the frame loop does, until every opener is reaped (20 s at most).
void ReapAll() {
    for (int i = 0; i < 2000 && platform::Url::RunningOpeners() > 0; ++i) {
        platform::FrameServices::TickAll();
        ::usleep(10000);
    }
}

// A stand-in xdg-open first on PATH while it lives.
class StandInOpener {
  public:
    StandInOpener(const fs::path& dir, const std::string& script) {
        fs::create_directories(dir);
        testfiles::WriteText(dir / "xdg-open", "#!/bin/sh\n" + script);
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        const char* oldPath = std::getenv("PATH");
        saved_ = oldPath ? oldPath : "";
        ::setenv("PATH", (dir.string() + ":" + saved_).c_str(), 1);
    }
    ~StandInOpener() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

TEST(UrlOpener, StartsWithTheDefaultSigpipeAndTheAddressAsOneArgument) {
    const fs::path dir = fs::path(TUMBLERON_TEST_TMP) / ("url-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "seen";
    // Writes its ignored-signal mask and its arguments, one a line.
    bool started = false;
    {
        const StandInOpener opener(dir, "grep SigIgn /proc/$$/status > '" + out.string() +
                                            "'\nprintf '%s\\n' \"$#\" \"$1\" >> '" + out.string() + "'\n");
        // The game runs with SIGPIPE ignored.
        const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
        started = platform::Url::SpawnDesktopOpener("https://example.org/a b;$(touch x)");
        std::signal(SIGPIPE, oldHandler);
    }
    ASSERT_TRUE(started);
    ReapAll();
    ASSERT_EQ(platform::Url::RunningOpeners(), 0u);
    const std::string seen = testfiles::ReadText(out);
    fs::remove_all(dir);
    // SIGPIPE is signal 13: bit 0x1000 of the mask.
    const std::size_t mask = seen.find("SigIgn:");
    ASSERT_NE(mask, std::string::npos) << seen;
    const unsigned long long ignored = std::strtoull(seen.c_str() + mask + 7, nullptr, 16);
    EXPECT_EQ(ignored & 0x1000ull, 0ull) << seen;
    EXPECT_NE(seen.find("\n1\nhttps://example.org/a b;$(touch x)\n"), std::string::npos) << seen;
}

TEST(UrlOpener, AnOpenerThatTakesItsTimeHoldsNoFrameAndItsFailureIsLoggedWhenItEnds) {
    const fs::path dir = fs::path(TUMBLERON_TEST_TMP) / ("url-opener-slow-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path go = dir / "go";
    std::vector<std::string> log;
    platform::Debug::SetEcho(false);
    platform::Debug::SetSink([&](const std::string& line) { log.push_back(line); });
    bool started = false;
    {
        // Like xdg-open waiting for the browser it started: it ends, failing, only once told to.
        const StandInOpener opener(dir,
                                   "i=0\nwhile [ ! -e '" + go.string() +
                                       "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\nexit 3\n");
        started = platform::Url::SpawnDesktopOpener("https://example.org/rate");
    }
    ASSERT_TRUE(started);
    // Back on the frame thread while the opener still runs.
    EXPECT_FALSE(fs::exists(go));
    EXPECT_EQ(platform::Url::RunningOpeners(), 1u);
    for (int frame = 0; frame < 3; ++frame) platform::FrameServices::TickAll();
    EXPECT_EQ(platform::Url::RunningOpeners(), 1u);
    EXPECT_TRUE(log.empty());
    testfiles::WriteText(go, "");
    ReapAll();
    platform::Debug::SetSink({});
    platform::Debug::SetEcho(true);
    fs::remove_all(dir);
    EXPECT_EQ(platform::Url::RunningOpeners(), 0u);
    EXPECT_EQ(log, std::vector<std::string>{
                       "open url: xdg-open failed for https://example.org/rate (exit status 3)"});
}

}  // namespace
