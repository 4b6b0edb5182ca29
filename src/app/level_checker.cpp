#include "app/level_checker.h"

#include <algorithm>
#include <chrono>
#include <deque>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif
#include <memory>
#include <string>

#include "app/screens/screens.h"
#include "game_flow/game_manager.h"
#include "game_flow/track_recorder.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/reachability.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene.h"
#include "player/player_controller.h"

using namespace platform;

namespace level_checker {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
// Frames after the finishing wall is laid for the last tiles to fill and their obstacles to draw.
constexpr int kSettleFrames = 10;
constexpr int kMostFrames = 1000000;

std::string RowName(const LevelData& row) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on prepending to a temporary.
    std::string name = "levels ";
    name += std::to_string(row.MinLevelNumber);
    if (row.MaxLevelNumber >= GameManager::MaxLevel) {
        name += '+';
    } else if (row.MaxLevelNumber - 1 > row.MinLevelNumber) {
        name += '-';
        name += std::to_string(row.MaxLevelNumber - 1);
    }
    return name;
}

// The drag's world length (at the camera's depth 10, as the ball measures it) of `pixels` upward.
float DragWorld(float pixels) {
    Camera* cam = Camera::main();
    if (!cam) return pixels;
    const float w = static_cast<float>(Screen::width()) * 0.5f,
                h = static_cast<float>(Screen::height()) * 0.5f;
    return cam->ScreenToWorldPoint({w, h + pixels, 10.0f}).y - cam->ScreenToWorldPoint({w, h, 10.0f}).y;
}
}  // namespace

line_search::Ball BallOfScreen() {
    line_search::Ball b;
    if (PlayerController* pc = PlayerController::Instance()) {
        b.speed = pc->MovingSpeed();
        b.gravity = pc->fallingSpeed;
        b.turnTime = pc->TurnTime();
        b.probeLength = pc->ProbeLength();
        b.maxTakeoff = pc->maxJumpVelocity;
    }
    b.dt = kFrame;
    return b;
}

line_search::Model ExactModel() {
    line_search::Model m;
    if (PlayerController* pc = PlayerController::Instance()) m.fastest = pc->maxJumpVelocity;
    m.airJump = true;
    return m;
}

line_search::Model HumanModel() {
    line_search::Model m;
    m.timing = kHumanTiming;
    m.strength = kHumanStrength;
    // An upward swipe in flight jumps again: a person mends a weak or early take-off with it.
    m.airJump = true;
    if (PlayerController* pc = PlayerController::Instance())
        m.fastest = ball_rules::TakeoffSpeed(DragWorld(kHumanSwipe * static_cast<float>(Screen::height())),
                                             pc->thresholdY, pc->jumpVelocity, pc->maxJumpVelocity);
    return m;
}

GameManager* LoadAttemptScreen(uint64_t seed) {
    Runtime::Reset();
    Input::Reset();
    Random::ClearScripted();
    Random::Seed(seed);
    GameManager::CurrentLevel = 0;
    GameManager::IsRestart = false;
    screens::RegisterAll();
    SceneManager::LoadScene(screens::Gameplay);
    GameManager* gm = GameManager::Instance();
    return gm;
}

namespace {

bool LayAttempt(const LevelData& row, uint64_t seed, line_search::Track& track, line_search::Ball& ball,
                line_search::Model& exact, line_search::Model& human) {
    GameManager* gm = LoadAttemptScreen(seed);
    PlayerController* pc = PlayerController::Instance();
    if (!gm || !pc) return false;
    gm->levelsData = {row};
    gm->testingLevel = std::max(1, row.MinLevelNumber);
    Runtime& rt = Runtime::Get();
    rt.Step(kFrame);
    // The ball rolls as it would, but high above everything, so that it takes nothing and nothing stops
    // it: the track is laid as the ball reaches it, with the draws of an attempt that collects nothing.
    pc->SetEnabled(false);
    gm->PlayingGame();
    Transform& t = pc->transform();
    const float speed = pc->MovingSpeed();
    t.SetPosition({0.0f, 1000.0f, t.position().z});
    rt.SetBackend({[&] {
                       const Vector3 p = t.position();
                       t.SetPosition({p.x, p.y, p.z + speed * Time::deltaTime()});
                       Input::BeginFrame();
                   },
                   nullptr});
    TrackRecorder recorder;
    recorder.Begin(t.position().z, speed, kFrame);
    int settle = kSettleFrames;
    for (int frames = 0; frames < kMostFrames && settle > 0; ++frames) {
        rt.Step(kFrame);
        recorder.Observe();
        if (recorder.wallLaid()) --settle;
    }
    rt.SetBackend({});
    track = recorder.Track(2.0f);
    ball = BallOfScreen();
    exact = ExactModel();
    human = HumanModel();
    return true;
}

Verdict Judge(line_search::Search& search, const line_search::Track& track, const line_search::Ball& ball,
              const line_search::Model& exact, const line_search::Model& human) {
    Verdict verdict;
    const line_search::Result e = search.Run(track, ball, exact, 0, 0.0f);
    const line_search::Result h = search.Run(track, ball, human, 0, 0.0f);
    verdict.exact = e.passable;
    verdict.exactStuckZ = e.stuckZ;
    verdict.human = h.passable;
    verdict.humanStuckZ = h.stuckZ;
    return verdict;
}

// The searches of one row's attempts, on threads of their own: the tracks are laid one after another on
// this one (the game runs on a single runtime), and searching them is most of the work.
class Searchers {
  public:
    struct Job {
        line_search::Track track;
        line_search::Ball ball;
        line_search::Model exact, human;
        Verdict verdict;
        bool laid = false;
    };
    explicit Searchers(std::vector<Job>& jobs) : jobs_(jobs) {
#ifndef __EMSCRIPTEN__
        const unsigned hw = std::thread::hardware_concurrency();
        const unsigned n = std::max(1u, std::min(16u, hw > 1 ? hw - 1 : 1u));  // one core left for laying
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
#endif
    }
    ~Searchers() {
        Finish();
    }
    // Job `i` is laid and may be searched.
    void Ready(std::size_t i) {
#ifdef __EMSCRIPTEN__
        line_search::Search search;
        Job& j = jobs_[i];
        j.verdict = Judge(search, j.track, j.ball, j.exact, j.human);
#else
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(i);
        wake_.notify_one();
#endif
    }
    // Waits for every search.
    void Finish() {
#ifndef __EMSCRIPTEN__
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
#endif
    }

  private:
#ifndef __EMSCRIPTEN__
    void Work() {
        line_search::Search search;
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return done_ || !queue_.empty(); });
                if (queue_.empty()) return;
                i = queue_.front();
                queue_.pop_front();
            }
            Job& j = jobs_[i];
            j.verdict = Judge(search, j.track, j.ball, j.exact, j.human);
        }
    }
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::size_t> queue_;
    bool done_ = false;
#endif
    std::vector<Job>& jobs_;
};

}  // namespace

Verdict CheckAttempt(const LevelData& row, uint64_t seed) {
    line_search::Track track;
    line_search::Ball ball;
    line_search::Model exact, human;
    if (!LayAttempt(row, seed, track, ball, exact, human)) return {};
    line_search::Search search;
    return Judge(search, track, ball, exact, human);
}

int CheckLevels(const std::vector<LevelData>& rows, int attempts, std::FILE* out) {
    const auto started = std::chrono::steady_clock::now();
    // Quiet and self-contained: no network (no advertisement loads), the preferences in memory only, no
    // log on the terminal.
    Prefs::Close();
    Network::SetReachability(NetworkReachability::NotReachable);
    Debug::SetEcho(false);
    int exitCode = 0;
    std::fprintf(out,
                 "%d attempts a row, seeds 1..%d; human: releases within %d frames, take-offs within %d %%, "
                 "swipes up to %d %% of the height\n",
                 attempts, attempts, kHumanTiming, static_cast<int>(kHumanStrength * 100.0f + 0.5f),
                 static_cast<int>(kHumanSwipe * 100.0f + 0.5f));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const LevelData& row = rows[r];
        int exact = 0, human = 0;
        uint64_t worstSeed = 0;
        float worstZ = 0;
        bool worstExact = false;
        // In batches, so that memory holds a few dozen laid tracks however many attempts are asked for.
        constexpr int kBatch = 64;
        std::vector<Searchers::Job> jobs;
        for (int first = 1; first <= attempts; first += kBatch) {
            jobs.clear();
            jobs.resize(static_cast<std::size_t>(std::min(kBatch, attempts - first + 1)));
            {
                Searchers searchers(jobs);
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    Searchers::Job& j = jobs[i];
                    j.laid =
                        LayAttempt(row, static_cast<uint64_t>(first) + i, j.track, j.ball, j.exact, j.human);
                    if (j.laid) searchers.Ready(i);
                }
            }
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                const Verdict& v = jobs[i].verdict;
                const int s = first + static_cast<int>(i);
                exact += v.exact ? 1 : 0;
                human += v.human ? 1 : 0;
                if (!v.exact) {
                    std::fprintf(out,
                                 "row %zu (%s), seed %d: no line passes, even with exact timing (none from "
                                 "the start reaches z %.1f)\n",
                                 r + 1, RowName(row).c_str(), s, static_cast<double>(v.exactStuckZ));
                    exitCode = 1;
                }
                // The worst layout: the first one no line passes with exact timing, else the first a person
                // cannot count on.
                if ((!v.exact && !worstExact) || (!v.human && worstSeed == 0)) {
                    worstExact = !v.exact;
                    worstSeed = static_cast<uint64_t>(s);
                    worstZ = v.exact ? v.humanStuckZ : v.exactStuckZ;
                }
            }
        }
        std::fprintf(out, "row %zu (%s): %d attempts, %d passable with exact timing, %d by a human", r + 1,
                     RowName(row).c_str(), attempts, exact, human);
        if (worstSeed != 0)
            std::fprintf(out, "; worst: seed %llu, stuck before z %.1f\n",
                         static_cast<unsigned long long>(worstSeed), static_cast<double>(worstZ));
        else
            std::fprintf(out, "; worst: none\n");
        std::fflush(out);
    }
    Runtime::Reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(out, "%zu rows checked in %.1f s\n", rows.size(), seconds);
    return exitCode;
}

}  // namespace level_checker
