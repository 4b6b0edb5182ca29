// What making the game's sounds costs: every clip is rendered before the window's first frame.
#include <benchmark/benchmark.h>

#include "app/game_sounds.h"

namespace {

void BM_MakeGameSounds(benchmark::State& state) {
    for (auto _ : state) {
        GameSounds s = GameSounds::Make();
        s.ForEach([](const std::shared_ptr<platform::AudioClip>& c) {
            benchmark::DoNotOptimize(c->samples().data());
        });
    }
}
BENCHMARK(BM_MakeGameSounds)->Unit(benchmark::kMillisecond);

}  // namespace
