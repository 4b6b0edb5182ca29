// What saving progress costs the frame that saves: the store's tick in the frame a second after a coin,
// with the preferences in a real directory on the build's disk (two fsyncs and a rename per write).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/device/debug.h"
#include "platform/prefs/prefs.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_SavingFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / ("bench-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    platform::Debug::SetEcho(false);
    platform::Prefs::Open(dir);
    std::vector<double> frames;
    int coins = 0;
    for (auto _ : state) {
        platform::Prefs::SetInt("KESTROV_COINS", ++coins);
        const auto start = Clock::now();
        platform::Prefs::Tick(1.0f);  // the frame a second after the change: the save is due
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        state.PauseTiming();
        // A second of play passes between saves; the disk has that long to finish.
        platform::Prefs::WaitForWrites();
        state.ResumeTiming();
    }
    platform::Prefs::Close();
    fs::remove_all(dir);
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    state.counters["medianMs"] = frames[frames.size() / 2];
    state.counters["worstMs"] = frames.back();
}
BENCHMARK(BM_SavingFrame)->Iterations(200);

}  // namespace
