/*
 * Lets the built-in player attempt levels from seeded starts, then searches the track it met, so
 * that a loss to bad play can be told from a track with no line. CheckLevels runs Play for one
 * seed after another and tallies the verdicts. Play loads the screen, hooks the player into the
 * shared Runtime and steps it by hand while the recorder writes the track; the search comes last.
 * Attempts share that Runtime, so they cannot overlap.
 */
#include "app/autoplay_check.h"

#include <chrono>
#include <string>

#include "app/autoplay.h"
#include "app/level_checker.h"
#include "app/screens/screens.h"
#include "game_flow/game_manager.h"
#include "game_flow/level_table.h"
#include "game_flow/track_recorder.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/reachability.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "player/player_controller.h"

using namespace platform;

namespace autoplay_check {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
// At 1/60 s a frame this is about 333 s of play; an attempt still undecided by then counts as not
// passed.
constexpr int kMostFrames = 20000;  // far longer than any level
}  // namespace

Attempt Play(const std::vector<LevelData>& rows, int level, uint64_t seed) {
    Attempt a;
    const LevelData* row = FindLevelRow(rows, level);
    if (!row) return a;
    GameManager* gm = level_checker::LoadAttemptScreen(seed);
    if (!gm) return a;
    gm->levelsData = {*row};
    gm->testingLevel = level;
    // Its own whims and hand, the same for every attempt.
    AutoplayDriver driver;
    Runtime& rt = Runtime::Get();
    // The player ticks before BeginFrame, so that what it queues is there when the input frame
    // begins.
    rt.SetBackend({[&] {
                       driver.Tick();
                       Input::BeginFrame();
                   },
                   nullptr});
    TrackRecorder recorder;
    bool playing = false;
    for (; a.frames < kMostFrames; ++a.frames) {
        rt.Step(kFrame);
        PlayerController* ball = PlayerController::Instance();
        if (!ball) break;
        if (!playing && gm->GetGameState() == GameState::Playing &&
            ball->GetPlayerState() == PlayerState::Living) {
            playing = true;
            // The ball has rolled one frame of its attempt: the timeline starts a frame back.
            const float z = ball->transform().position().z - ball->MovingSpeed() * kFrame;
            // At speed 12, say, the start lies 12 / 60 = 0.2 units behind the ball.
            recorder.Begin(z, ball->MovingSpeed(), kFrame);
            recorder.Observe(false);
            recorder.Observe();
        } else if (playing) {
            recorder.Observe();
        }
        // Tested before death, so a pass and a death in the same frame count as a pass.
        if (gm->GetGameState() == GameState::PassLevel) {
            a.passed = true;
            break;
        }
        if (playing && ball->GetPlayerState() == PlayerState::Die) break;
    }
    // The callback holds the local driver by reference, so it must go before Play returns, on the
    // early return below too.
    rt.SetBackend({});
    if (!playing) return a;
    const line_search::Track& track = recorder.Track(0.0f);
    const line_search::Ball ball = level_checker::BallOfScreen();
    line_search::Search search;
    // Both searches start at frame 0 and x = 0, the middle lane; only the model differs.
    a.exact = search.Run(track, ball, level_checker::ExactModel(), 0, 0.0f).passable;
    a.human = search.Run(track, ball, level_checker::HumanModel(), 0, 0.0f).passable;
    return a;
}

int CheckLevels(const std::vector<LevelData>& rows, const std::vector<int>& levels, int attempts,
                std::FILE* out) {
    const auto started = std::chrono::steady_clock::now();
    Prefs::Close();
    Network::SetReachability(NetworkReachability::NotReachable);
    Debug::SetEcho(false);
    int exitCode = 0;
    for (int level : levels) {
        int passed = 0, exact = 0, human = 0;
        // A space goes before each seed, so losses on 3 and 7 give " 3 7", which follows "seeds"
        // directly in the output.
        std::string missed, missedHuman;
        for (int s = 1; s <= attempts; ++s) {
            const Attempt a = Play(rows, level, static_cast<uint64_t>(s));
            passed += a.passed ? 1 : 0;
            exact += a.exact ? 1 : 0;
            human += a.human ? 1 : 0;
            // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on prepending to a temporary.
            if (!a.passed && a.exact) (missed += ' ') += std::to_string(s);
            if (!a.passed && a.human) (missedHuman += ' ') += std::to_string(s);
        }
        std::fprintf(
            out,
            "level %d: %d first attempts, the player passed %d; of the tracks it met, %d have a line "
            "with exact timing, %d one a person can count on\n",
            level, attempts, passed, exact, human);
        if (!missed.empty())
            std::fprintf(out, "level %d: lost with a line there, seeds%s\n", level, missed.c_str());
        // Only these losses fail the check; one on a track that needs exact timing is reported but
        // leaves the exit code alone.
        if (!missedHuman.empty()) {
            std::fprintf(out, "level %d: lost where a person would pass, seeds%s\n", level,
                         missedHuman.c_str());
            exitCode = 1;
        }
        std::fflush(out);
    }
    Runtime::Reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(out, "checked in %.1f s\n", seconds);
    return exitCode;
}

}  // namespace autoplay_check
