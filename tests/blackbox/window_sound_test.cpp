// The real backend's sound: a short windowed run with no display (SDL's offscreen video) and SDL's
// disk audio driver, which writes what would have been heard to a file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

TEST(WindowSoundTest, PressesAndMusicReachTheSoundCard) {
    const fs::path dir = fs::path(TUMBLERON_TEST_TMP) / "window-sound";
    fs::remove_all(dir);
    fs::create_directories(dir);
    testfiles::WriteText(dir / "script.txt", "5 click playBtn\n40 quit\n");
    const fs::path out = dir / "audio.raw";
    // The graphics and sound drivers' own allocations are not the game's: leak checks stay off here.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
        out.string() + "' '" TUMBLERON_BINARY "' --screen Gameplay --data-dir '" + (dir / "data").string() +
        "' --script '" + (dir / "script.txt").string() + "' > '" + (dir / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << testfiles::ReadText(dir / "log.txt");
    ASSERT_EQ(WEXITSTATUS(status), 0) << testfiles::ReadText(dir / "log.txt");
    const std::string pcm = testfiles::ReadText(out);
    ASSERT_GT(pcm.size(), 4096u) << "the device was opened and fed";
    // Signed 16-bit samples: something louder than a whisper was played.
    int peak = 0;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        int16_t s =
            static_cast<int16_t>(static_cast<uint8_t>(pcm[i]) | (static_cast<uint8_t>(pcm[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 2000);
}

}  // namespace
