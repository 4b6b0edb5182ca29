// tumbleron_autoplay_check [N [LEVEL...]]: the built-in player's first attempts, seeds 1..N (default 200), at
// each level (default 1, 10, 50, 100 and the first of the table's last row), with the level checker's
// verdicts on the tracks it met. Exit 1 when it lost an attempt a person could have passed.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/autoplay_check.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/device/clock.h"
#include "platform/headless/headless_runner.h"
#include "platform/core/runtime.h"

int main(int argc, char** argv) {
    try {
        GameAssets::Load(GameAssets::DefaultAssetDir());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tumbleron_autoplay_check: %s\n", e.what());
        return 2;
    }
    const auto& rows = GameAssets::Get().levels.levels;
    int attempts = 200;
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        const int v = std::atoi(argv[i]);
        if (v < 1) {
            std::fprintf(stderr, "tumbleron_autoplay_check: '%s' is not a positive number\n", argv[i]);
            return 2;
        }
        if (i == 1)
            attempts = v;
        else
            levels.push_back(v);
    }
    if (levels.empty()) {
        levels = {1, 10, 50, 100};
        if (!rows.empty() && rows.back().MinLevelNumber > 100) levels.push_back(rows.back().MinLevelNumber);
    }
    platform::Screen::SetSize(540, 960);
    platform::Clock::SetSource(std::make_shared<platform::ManualClock>(platform::kHeadlessClockStart, 0));
    return autoplay_check::CheckLevels(rows, levels, attempts, stdout);
}
