// What one gameplay frame costs, and the physics queries inside it as fractions of that frame.
//
// The program counts allocations (support/alloc_counter.h): in steady play a frame is meant to allocate
// nothing, and "allocsPerFrame" shows when it does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "app/autoplay.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "game_flow/game_manager.h"
#include "game_flow/layers.h"
#include "game_flow/platform_controller.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "player/player_controller.h"
#include "support/alloc_counter.h"

// -------------------------------------------------------------------- the game

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 600;
// A level this long never reaches its finishing wall within a benchmark, so play stays steady: no fade,
// no screen reload, only tiles recycled at the back and laid at the front.
constexpr int kEndlessTiles = 1000000;
// A level whose row has gaps, so the built-in player also jumps; and one without, which the ball rolls
// through untouched.
constexpr int kGapLevel = 8;
constexpr int kPlainLevel = 1;

enum class Driver {
    Autoplay,               // the built-in player, as --autoplay runs it
    AutoplayWithObstacles,  // the same, with obstacles to dodge placed by the bench (see PlaceObstacles)
    None,                   // play started, no input at all: what the game itself costs per frame
};

// The real gameplay screen, stepped as the headless binary steps it, but with no trace, no log sink and
// the preferences in memory only.
class SteadyPlay {
  public:
    explicit SteadyPlay(Driver driver) : driver_(driver) {
        Runtime::Reset();
        Input::Reset();
        Prefs::Close();
        Random::ClearScripted();
        Random::Seed(20240607);
        Debug::SetEcho(false);
        Debug::SetSink({});
        GameManager::CurrentLevel = 0;
        GameManager::IsRestart = false;
        if (!GameAssets::Loaded()) GameAssets::Load(GameAssets::DefaultAssetDir());
        Screen::SetSize(540, 960);
        screens::RegisterAll();
        SceneManager::LoadScene(screens::Gameplay);
        GameManager* gm = GameManager::Instance();
        gm->testingLevel = driver == Driver::None ? kPlainLevel : kGapLevel;
        for (LevelData& row : gm->levelsData) {
            row.MinPlatformNumber = row.MaxPlatformNumber = kEndlessTiles;
            // With nobody steering, the track must be one the ball survives untouched: whatever the level
            // table lays on its plain level, the bench lays no obstacles and no gaps there.
            if (driver == Driver::None) {
                row.ObstacleData.ObstacleFrequency = 0;
                row.PlatformSpaceData.SpacingPlatformFrequency = 0;
            }
        }
        Runtime::Get().SetBackend({[this] {
                                       if (driver_ != Driver::None) autoplay_.Tick();
                                       Input::BeginFrame();
                                   },
                                   nullptr});
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Step();
            // Without a driver, play starts the way the play button will start it.
            if (driver_ == Driver::None && gm->GetGameState() == GameState::Prepare) gm->PlayingGame();
            PlaceObstacles();
        }
    }
    ~SteadyPlay() {
        Runtime::Get().SetBackend({});
        Runtime::Reset();
        Input::Reset();
        Prefs::Close();
    }
    void Step() { Runtime::Get().Step(kFrame); }
    // Call between frames. Until tiles fill themselves, this stands in for it: one obstacle on every second
    // tile laid since the last call, in a lane that cycles, never on the tile right after a gap.
    void PlaceObstacles() {
        GameManager* gm = GameManager::Instance();
        if (driver_ != Driver::AutoplayWithObstacles || !gm) return;
        const Vector3 next = gm->NextPlatformPos();
        if (next.z == lastNext_.z) return;
        const Vector3 tile = next - Vector3(0.0f, 0.0f, gm->PlatformZSize());
        const bool afterGap = lastNext_.z != 0.0f && tile.z > lastNext_.z + 0.01f;
        lastNext_ = next;
        if (afterGap || ++tiles_ % 2 != 0) return;
        const float lane = -2.0f + 2.0f * static_cast<float>(lane_++ % 3);
        // Obstacles stand on a cell's centre, a quarter unit below the tile's origin.
        gm->CreateObstacle(tile + Vector3(lane, -0.25f, 0.0f));
    }
    bool Steady() const {
        const GameManager* gm = GameManager::Instance();
        const PlayerController* ball = PlayerController::Instance();
        return gm && ball && gm->GetGameState() == GameState::Playing &&
               ball->GetPlayerState() == PlayerState::Living;
    }
    const AutoplayDriver& autoplay() const { return autoplay_; }

  private:
    AutoplayDriver autoplay_;
    Driver driver_;
    Vector3 lastNext_{0.0f};
    int tiles_ = 0, lane_ = 0;
};

// One steady autoplay frame's duration, for the other benchmarks' ratios; 0 until measured.
double gSecondsPerFrame = 0;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void SetFrameRatio(benchmark::State& state, double secondsPerCall) {
    if (gSecondsPerFrame > 0) state.counters["ofFrame"] = secondsPerCall / gSecondsPerFrame;
}

// Arg: the Driver. Only frames that start and end in steady play are counted; should the ball die, the
// screen is built afresh outside the clock.
void BM_GameplayFrame(benchmark::State& state) {
    const auto driver = static_cast<Driver>(state.range(0));
    auto play = std::make_unique<SteadyPlay>(driver);
    if (!play->Steady()) {
        state.SkipWithError("the ball did not survive the warm-up");
        return;
    }
    const int jumps0 = play->autoplay().jumpsStarted(), lanes0 = play->autoplay().laneChangesStarted();
    int64_t steadyFrames = 0, restarts = 0;
    uint64_t steadyAllocations = 0;
    Clock::duration steadyTime{};
    for (auto _ : state) {
        const uint64_t before = alloc_counter::Count();
        const auto start = Clock::now();
        play->Step();
        const auto took = Clock::now() - start;
        const uint64_t allocated = alloc_counter::Count() - before;
        play->PlaceObstacles();
        if (play->Steady()) {
            ++steadyFrames;
            steadyAllocations += allocated;
            steadyTime += took;
            continue;
        }
        state.PauseTiming();
        play.reset();
        play = std::make_unique<SteadyPlay>(driver);
        ++restarts;
        const bool ok = play->Steady();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the ball did not survive the warm-up");
            break;
        }
    }
    if (steadyFrames == 0) return;
    const double perFrame = Seconds(steadyTime) / static_cast<double>(steadyFrames);
    state.counters["fps"] = 1.0 / perFrame;
    state.counters["allocsPerFrame"] =
        static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames);
    state.counters["restarts"] = static_cast<double>(restarts);
    if (driver == Driver::Autoplay) gSecondsPerFrame = perFrame;
    if (driver == Driver::None) SetFrameRatio(state, perFrame);
    if (driver != Driver::None && restarts == 0) {
        state.counters["jumps"] = play->autoplay().jumpsStarted() - jumps0;
        state.counters["laneChanges"] = play->autoplay().laneChangesStarted() - lanes0;
    }
}
// Registered first, the autoplay frame first of all: the ratios below divide by it.
BENCHMARK(BM_GameplayFrame)
    ->Arg(static_cast<int>(Driver::Autoplay))
    ->Arg(static_cast<int>(Driver::AutoplayWithObstacles))
    ->Arg(static_cast<int>(Driver::None))
    ->MinTime(1.0);

// A steady autoplay track for the physics queries. Arg 1 also places one obstacle and three coins on every
// tile in use, about what a dense level holds once tiles fill themselves.
std::unique_ptr<SteadyPlay> TrackFor(benchmark::State& state) {
    auto play = std::make_unique<SteadyPlay>(Driver::Autoplay);
    if (state.range(0) == 1) {
        GameManager* gm = GameManager::Instance();
        for (PlatformController* tile : gm->PlatformPool()) {
            if (!tile->gameObject().activeSelf()) continue;
            const Vector3 at = tile->transform().position();
            gm->CreateObstacle(at + Vector3(-2.0f, -0.25f, 0.0f));
            for (float dz : {-2.0f, 0.0f, 2.0f}) gm->CreateCoin(at + Vector3(2.0f, -0.25f, dz));
        }
    }
    // Contacts with anything new are entered once here, so the timed calls see a settled world.
    Physics::ProcessTriggerContacts();
    state.counters["colliders"] = static_cast<double>(Physics::colliderCount());
    return play;
}

// Times `query` and counts what it allocates; the counters are filled in only afterwards, since adding one
// allocates too.
template <typename Query>
void TimeQuery(benchmark::State& state, Query&& query) {
    const uint64_t allocationsBefore = alloc_counter::Count();
    const auto start = Clock::now();
    for (auto _ : state) query();
    const auto took = Clock::now() - start;
    const uint64_t allocated = alloc_counter::Count() - allocationsBefore;
    const double calls = static_cast<double>(state.iterations());
    SetFrameRatio(state, Seconds(took) / calls);
    state.counters["allocsPerCall"] = static_cast<double>(allocated) / calls;
}

// The ball's ground probe: straight down onto the tile under it.
void BM_RaycastGroundProbe(benchmark::State& state) {
    auto play = TrackFor(state);
    const Vector3 origin = PlayerController::Instance()->transform().position();
    const float length = PlayerController::Instance()->ProbeLength();
    TimeQuery(state, [&] {
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast(origin, {0, -1, 0}, hit, length, layers::BallProbeMask));
        benchmark::DoNotOptimize(hit);
    });
}
BENCHMARK(BM_RaycastGroundProbe)->Arg(0)->Arg(1);

// The longest look ahead: along a lane over the whole track laid in front of the ball.
void BM_RaycastAlongTrack(benchmark::State& state) {
    auto play = TrackFor(state);
    const Vector3 ball = PlayerController::Instance()->transform().position();
    const float length = GameManager::Instance()->NextPlatformPos().z - ball.z;
    TimeQuery(state, [&] {
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast({0.0f, 0.0f, ball.z}, {0, 0, 1}, hit, length));
        benchmark::DoNotOptimize(hit);
    });
}
BENCHMARK(BM_RaycastAlongTrack)->Arg(0)->Arg(1);

void BM_ProcessTriggerContacts(benchmark::State& state) {
    auto play = TrackFor(state);
    TimeQuery(state, [] { Physics::ProcessTriggerContacts(); });
}
BENCHMARK(BM_ProcessTriggerContacts)->Arg(0)->Arg(1);

}  // namespace
