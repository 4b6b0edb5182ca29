// The game controller on the real gameplay screen: start-up, states, checkpoints, reloads, level rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_flow/end_platform_controller.h"
#include "game_flow/platform_controller.h"
#include "support/game_fixture.h"
#include "support/level_rows.h"

namespace {

using platform::Application;
using platform::Color;
using platform::Prefs;
using platform::Random;
using platform::Runtime;
using platform::SceneManager;
using platform::Time;

// The Prefs entry that holds the last checkpoint passed. Tests write it before the first frame to
// choose the starting level, and read it back to see whether the controller changed it.
const char* const kKey = GameManager::MaxPassedLevel_PPK;

// Every GameStateChanged while alive, and the state the controller reported from inside the handler.
struct StateLog {
    // The two lists grow together while a controller exists. An entry in `seen` that equals its
    // partner in `raised` shows the new state was already stored when the event fired.
    std::vector<GameState> raised, seen;
    // Declared after the vectors on purpose: members are destroyed in reverse order, so the
    // handler is gone before the lists it writes to. The lambda holds `this`, so a log must stay
    // where it was built and not be copied or moved.
    platform::Subscription heard = GameManager::GameStateChanged.Subscribe([this](GameState s) {
        raised.push_back(s);
        if (GameManager* gm = GameManager::Instance()) seen.push_back(gm->GetGameState());
    });
    void Clear() {
        raised.clear();
        seen.clear();
    }
};

// A row for levels [minLevel, maxLevel) whose values tell it apart from rows with another `tag`.
LevelData Row(int minLevel, int maxLevel, int tag) {
    // With tag 0 the row has ball speed 5, turn time 0.1 and 20 tiles; with tag 1 it has 6, 0.2
    // and 30. Equal speed bounds and single-colour lists leave the random draws only one possible
    // result.
    LevelData d;
    d.MinLevelNumber = minLevel;
    d.MaxLevelNumber = maxLevel;
    d.MinBallSpeed = d.MaxBallSpeed = 5.0f + tag;
    d.BallTurnTime = 0.1f * (tag + 1);
    d.MinPlatformNumber = 20 + 10 * tag;
    // The tile draw excludes its upper bound, so a range one wide yields exactly
    // MinPlatformNumber.
    d.MaxPlatformNumber = d.MinPlatformNumber + 1;
    const float shade = 0.1f * (tag + 1);
    d.GroundColors = Colors({{shade, 0.5f, 0.5f, 1}});
    d.ObstacleColors = Colors({{0.5f, shade, 0.5f, 1}});
    return d;
}

// Tests use the gap between loading the screen and its first Step(): the controller exists by then
// but has not yet read the stored level, its table or its testing level, so whatever a test
// changes there takes effect in that first frame.
class GameControllerTest : public GameFixture {
  protected:
    // A screen whose first frame starts play at once at `level` (as after a reload).
    GameManager* LoadRestart(int level) {
        // Both values are static, so they can be set before a controller exists and they outlive a
        // scene reload. The first frame of the new screen uses them in place of the stored level.
        GameManager::IsRestart = true;
        GameManager::CurrentLevel = level;
        return LoadGameplay();
    }
    // Steps until the gameplay screen has been rebuilt and returns the new controller before its first
    // frame; `frames` tells how many frames it took.
    GameManager* StepUntilReload(GameManager* old, int& frames, int maxFrames = 200) {
        // The old controller's memory may be reused by the new one: tell them apart by name.
        old->gameObject().name = "GameManager (replaced)";
        // Counting starts at 1 and the check follows the step, so `frames` includes the step that
        // brought the new controller. When nothing reloads it ends at maxFrames + 1 and the result
        // is null, which callers must assert on before going further.
        for (frames = 1; frames <= maxFrames; ++frames) {
            Step();
            GameManager* now = GameManager::Instance();
            // Instance() is checked for null too, as there may be no controller while the scene is
            // being swapped.
            if (now && now->gameObject().name == "GameManager") return now;
        }
        ADD_FAILURE() << "no reload within " << maxFrames << " frames";
        return nullptr;
    }
};

TEST_F(GameControllerTest, NormalStartPlaysTheStoredLevelAndWaitsForPlay) {
    struct Case {
        std::optional<int> stored;
        int level;
    };
    // With nothing stored the level is 1, and the first frame also writes that 1 to the store, so
    // the key exists afterwards in each of the cases.
    for (const Case& c : {Case{std::nullopt, 1}, Case{5, 5}, Case{37, 37}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Restart();
        if (c.stored) Prefs::SetInt(kKey, *c.stored);
        GameManager* gm = LoadGameplay();
        StateLog states;
        // Construction leaves GameOver without telling anyone.
        EXPECT_EQ(gm->GetGameState(), GameState::GameOver);
        Step();
        EXPECT_TRUE(Prefs::HasKey(kKey));
        EXPECT_EQ(Prefs::GetInt(kKey, -1), c.level);
        EXPECT_EQ(GameManager::CurrentLevel, c.level);
        // A row covers its lower bound but not its upper one, hence "less or equal" here and
        // strictly "greater" below.
        EXPECT_LE(gm->CurrentLevelData().MinLevelNumber, c.level);
        EXPECT_GT(gm->CurrentLevelData().MaxLevelNumber, c.level);
        EXPECT_EQ(gm->PlatformPool().size(), 9u);
        EXPECT_EQ(Application::targetFrameRate(), 60);
        // Another 90 frames, one and a half seconds at 60 frames per second, show that nothing but
        // PlayingGame() ends the waiting state.
        Step(90);
        EXPECT_EQ(gm->GetGameState(), GameState::Prepare);
        EXPECT_EQ(states.raised, std::vector<GameState>{GameState::Prepare});
        EXPECT_EQ(PlayerController::Instance()->GetPlayerState(), PlayerState::Prepare);

        gm->PlayingGame();
        EXPECT_EQ(gm->GetGameState(), GameState::Playing);
        EXPECT_EQ(states.raised, (std::vector<GameState>{GameState::Prepare, GameState::Playing}));
        EXPECT_EQ(PlayerController::Instance()->GetPlayerState(), PlayerState::Living);
    }
}

TEST_F(GameControllerTest, RestartKeepsTheLevelAndPlaysWithinTheFirstFrame) {
    // The stored level and CurrentLevel differ, so the checks below can tell which one the start
    // used: a restart plays 7 and leaves the stored 1 alone.
    Prefs::SetInt(kKey, 1);
    GameManager* gm = LoadRestart(7);
    gm->reviveWaitTime = 2.5f;
    StateLog states;
    Step();
    EXPECT_EQ(GameManager::CurrentLevel, 7);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    // Prepare is still raised on a restart, so listeners see the same order as in a normal start;
    // both events fall within one Step().
    EXPECT_EQ(states.raised, (std::vector<GameState>{GameState::Prepare, GameState::Playing}));
    // The flag is used up by the start. If it stayed set, a later load would also begin to play
    // without waiting.
    EXPECT_FALSE(GameManager::IsRestart);
    EXPECT_FALSE(gm->IsRevived());
    EXPECT_FLOAT_EQ(gm->ReviveWaitTime(), 2.5f);
    EXPECT_EQ(Prefs::GetInt(kKey, -1), 1);
    // The ball's own start ran first, so it stays living.
    Step(3);
    EXPECT_EQ(PlayerController::Instance()->GetPlayerState(), PlayerState::Living);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
}

// Each operation is checked from a state other than its target, then called again when the target
// is already reached. The loop never steps a frame, so the delayed reload that PassLevel() asks
// for cannot replace `gm` halfway through the table.
TEST_F(GameControllerTest, StateChangeIsRaisedOnceAfterTheValueIsStored) {
    struct Case {
        const char* name;
        GameState from, to;
        std::function<void(GameManager*)> op;
    };
    const Case cases[] = {
        {"PlayingGame", GameState::Prepare, GameState::Playing, [](GameManager* g) { g->PlayingGame(); }},
        {"PauseGame", GameState::Playing, GameState::Pause, [](GameManager* g) { g->PauseGame(); }},
        {"UnPauseGame", GameState::Pause, GameState::Playing, [](GameManager* g) { g->UnPauseGame(); }},
        {"Revive", GameState::Playing, GameState::Revive, [](GameManager* g) { g->Revive(); }},
        {"GameOver", GameState::Revive, GameState::GameOver, [](GameManager* g) { g->GameOver(); }},
        {"SetContinueGame", GameState::Revive, GameState::Playing,
         [](GameManager* g) { g->SetContinueGame(); }},
        {"PassLevel", GameState::Playing, GameState::PassLevel, [](GameManager* g) { g->PassLevel(); }},
    };
    GameManager* gm = LoadGameplay();
    Step();
    StateLog states;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm->SetGameState(c.from);
        // Moving to the `from` state may raise an event of its own, so the log is emptied after it
        // and holds only what the operation raised.
        states.Clear();
        c.op(gm);
        EXPECT_EQ(states.raised, std::vector<GameState>{c.to});
        EXPECT_EQ(states.seen, std::vector<GameState>{c.to});
        // The state is already c.to, so neither the repeated call nor a direct SetGameState() with
        // the same value may add a second event.
        c.op(gm);
        EXPECT_EQ(states.raised.size(), 1u);
        gm->SetGameState(c.to);
        EXPECT_EQ(states.raised.size(), 1u);
    }
}

// Only the event depends on the state really changing. The other effects of these calls, such as
// centring the ball, resetting flags, starting music and saving progress, must happen even when
// the state stays the same.
TEST_F(GameControllerTest, CallNamingTheCurrentStateStillDoesItsOtherSteps) {
    Prefs::SetInt(kKey, 3);
    GameManager* gm = LoadGameplay();
    // Level 5 is the only checkpoint, so the PassLevel() call at the end has something to save: 5
    // is above the stored 3.
    gm->savedLevels = {5};
    Step();
    StateLog states;
    // Puts the controller in `s`; from then on the call under test must raise nothing.
    auto in = [&](GameState s) {
        gm->SetGameState(s);
        states.Clear();
    };
    platform::Transform* ball = gm->player;

    in(GameState::Playing);
    // Off centre, so that the call has something to correct: PlayingGame() puts x back to 0 but
    // keeps height and distance, and the ball resumes where it was on the track.
    ball->SetPosition({2, 0.5f, 12});
    GameManager::IsRestart = true;
    Time::SetTimeScale(0.5f);
    gm->PlayingGame();
    EXPECT_FLOAT_EQ(ball->position().x, 0.0f);
    EXPECT_FLOAT_EQ(ball->position().y, 0.5f);
    EXPECT_FLOAT_EQ(ball->position().z, 12.0f);
    EXPECT_FALSE(GameManager::IsRestart);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    gm->SetIsRevived(false);
    gm->SetContinueGame();
    EXPECT_TRUE(gm->IsRevived());
    EXPECT_TRUE(states.raised.empty());

    // Each call starts its own music sequence.
    for (auto [state, op] : {std::pair{GameState::Pause, &GameManager::PauseGame},
                             std::pair{GameState::Playing, &GameManager::UnPauseGame},
                             std::pair{GameState::Revive, &GameManager::Revive}}) {
        in(state);
        // Counted after the state is set and with no frame stepped before the second count, so the
        // difference of one belongs to the call alone.
        const std::size_t before = Runtime::Get().liveSequenceCount();
        (gm->*op)();
        EXPECT_EQ(Runtime::Get().liveSequenceCount(), before + 1) << GameStateName(state);
        EXPECT_TRUE(states.raised.empty()) << GameStateName(state);
    }

    in(GameState::GameOver);
    GameManager::IsRestart = false;
    // A level that differs from the stored 3, so the check below proves that GameOver() reads the
    // store again instead of keeping the current level.
    GameManager::CurrentLevel = 9;
    gm->GameOver();
    EXPECT_TRUE(GameManager::IsRestart);
    EXPECT_EQ(GameManager::CurrentLevel, 3);
    EXPECT_TRUE(states.raised.empty());

    in(GameState::PassLevel);
    GameManager::IsRestart = false;
    GameManager::CurrentLevel = 5;
    gm->PassLevel();
    EXPECT_TRUE(GameManager::IsRestart);
    EXPECT_EQ(Prefs::GetInt(kKey, -1), 5);
    EXPECT_EQ(GameManager::CurrentLevel, 6);
    EXPECT_TRUE(states.raised.empty());
}

// A level is saved when it is listed in savedLevels and lies above the stored one. Passing 5 with
// 1 stored saves 5; passing 5 with 10 stored keeps 10, so replaying an early checkpoint never
// loses progress.
TEST_F(GameControllerTest, PassLevelSavesOnlyNewCheckpointsAndTheNextAttemptStartsByItself) {
    struct Case {
        const char* name;
        std::vector<int> savedLevels;
        int stored, level, testingLevel;
        // storedAfter is the value in Prefs once the level is passed, and nextLevel is the level
        // the reloaded controller plays.
        int storedAfter, nextLevel;
    };
    // In the last case testingLevel 12 replaces level 3. Although 12 is a listed checkpoint above
    // the stored 1, it is not saved, and the next attempt plays 12 again even though PassLevel()
    // had moved CurrentLevel on to 13.
    const Case cases[] = {
        {"checkpoint passed first time", {5, 10}, 1, 5, 0, 5, 6},
        {"not a checkpoint", {5, 10}, 1, 7, 0, 1, 8},
        {"replayed checkpoint", {5, 10}, 10, 5, 0, 10, 6},
        {"later checkpoint", {5, 10}, 5, 10, 0, 10, 11},
        {"testing level", {5, 10, 12}, 1, 3, 12, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Prefs::SetInt(kKey, c.stored);
        GameManager* gm = LoadRestart(c.level);
        gm->savedLevels = c.savedLevels;
        // Must be set before the first Step(), because that frame decides which level is played.
        gm->testingLevel = c.testingLevel;
        Step();
        const int played = c.testingLevel ? c.testingLevel : c.level;
        ASSERT_EQ(GameManager::CurrentLevel, played);
        ASSERT_EQ(gm->GetGameState(), GameState::Playing);

        gm->PassLevel();
        EXPECT_EQ(gm->GetGameState(), GameState::PassLevel);
        EXPECT_TRUE(GameManager::IsRestart);
        EXPECT_EQ(Prefs::GetInt(kKey, -1), c.storedAfter);
        EXPECT_EQ(GameManager::CurrentLevel, played + 1);

        // The screen reloads uIFadingTime (1 s) later, and the new controller plays at once.
        int frames = 0;
        GameManager* next = StepUntilReload(gm, frames);
        ASSERT_NE(next, nullptr);
        // One second is 60 frames at the fixture's step; the margin allows for the frames on which
        // the timer starts and the scene is swapped.
        EXPECT_GE(frames, 59);
        EXPECT_LE(frames, 63);
        // The rebuilt screen brings a controller with its own field values, so the override has to
        // be applied again before its first frame.
        next->testingLevel = c.testingLevel;
        StateLog states;
        Step();
        EXPECT_EQ(GameManager::CurrentLevel, c.nextLevel);
        EXPECT_EQ(states.raised, (std::vector<GameState>{GameState::Prepare, GameState::Playing}));
        EXPECT_EQ(Prefs::GetInt(kKey, -1), c.storedAfter);
    }
}

TEST_F(GameControllerTest, GameOverFallsBackToTheStoredLevelWithoutCreatingIt) {
    for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{5}}) {
        SCOPED_TRACE(stored ? "stored" : "absent");
        Restart();
        if (stored) Prefs::SetInt(kKey, *stored);
        GameManager* gm = LoadRestart(8);  // a restart start does not create the key
        Step();
        // Start has cleared the flag, so finding it true further down can only be the work of
        // GameOver().
        ASSERT_FALSE(GameManager::IsRestart);
        gm->GameOver();
        EXPECT_EQ(gm->GetGameState(), GameState::GameOver);
        EXPECT_TRUE(GameManager::IsRestart);
        // With no stored level the fallback is 0, which is passed on as it is; reading it must not
        // create the key.
        EXPECT_EQ(GameManager::CurrentLevel, stored.value_or(0));
        EXPECT_EQ(Prefs::HasKey(kKey), stored.has_value());
    }
}

TEST_F(GameControllerTest, StoredLevelOutsideThePlayableRangePlaysARealLevelAndSaysSo) {
    // A damaged or hand-edited value must not start a level that no row covers: the ball would never move.
    struct Case {
        int stored, level;
        const char* logged;  // null: nothing to say
    };
    // The highest playable level is one below INT32_MAX, because a row's upper bound is excluded
    // and an open-ended row ends at INT32_MAX. That is why 2147483647 becomes 2147483646, while
    // 2147483646 itself is played without a message.
    const Case cases[] = {
        {0, 1, "MaxPassedLevel 0 is below 1; playing level 1"},
        {-7, 1, "MaxPassedLevel -7 is below 1; playing level 1"},
        {INT32_MIN, 1, "MaxPassedLevel -2147483648 is below 1; playing level 1"},
        {INT32_MAX, GameManager::MaxLevel,
         "MaxPassedLevel 2147483647 is above the highest level; playing level 2147483646"},
        {INT32_MAX - 1, INT32_MAX - 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Restart();
        Prefs::SetInt(kKey, c.stored);
        GameManager* gm = LoadGameplay();
        Step();
        // The correction applies to the level being played only; the number in the store stays as
        // it was found.
        EXPECT_EQ(GameManager::CurrentLevel, c.level);
        EXPECT_EQ(Logged(c.logged ? c.logged : ""), c.logged != nullptr);
        EXPECT_EQ(Prefs::GetInt(kKey, 0), c.stored) << "the store keeps what it holds";
        EXPECT_GT(gm->platformCount, 0) << "a row was chosen";
        gm->PlayingGame();
        Step(30);
        EXPECT_GT(PlayerController::Instance()->transform().position().z, 1.0f) << "the ball rolls";

        // A game over reads the stored value the same way.
        gm->GameOver();
        EXPECT_EQ(GameManager::CurrentLevel, c.level);
        // Passing the top level replays it instead of overflowing.
        gm->PassLevel();
        // From level 1 this gives 2. At MaxLevel the level stays put, as one more would reach a
        // number no row can cover.
        EXPECT_EQ(GameManager::CurrentLevel, c.level == GameManager::MaxLevel ? c.level : c.level + 1);
    }
}

TEST_F(GameControllerTest, GameOverAfterPassingLevelsReplaysTheLastCheckpointWithoutThePlayButton) {
    // The screen's own table has checkpoints 5, 10, ...: pass 5, 6 and 7, then lose level 8.
    Prefs::SetInt(kKey, 1);
    GameManager* gm = LoadRestart(5);
    Step();
    int frames = 0;
    for (int level = 5; level <= 7; ++level) {
        ASSERT_EQ(GameManager::CurrentLevel, level);
        ASSERT_EQ(gm->GetGameState(), GameState::Playing);
        gm->PassLevel();
        gm = StepUntilReload(gm, frames);
        ASSERT_NE(gm, nullptr);
        // StepUntilReload() returns the new controller before its first frame; this step lets it
        // start, so the next turn of the loop finds the level and state in place.
        Step();
    }
    ASSERT_EQ(GameManager::CurrentLevel, 8);
    // Of the three levels passed only 5 is a checkpoint; 6 and 7 moved CurrentLevel on without
    // touching the store.
    EXPECT_EQ(Prefs::GetInt(kKey, -1), 5);

    gm->GameOver();
    EXPECT_EQ(GameManager::CurrentLevel, 5);
    Step(30);
    EXPECT_EQ(gm->GetGameState(), GameState::GameOver);  // nothing reloads until restart is pressed
    // Stands in for the restart button: the same scene is loaded again with no delay, so the new
    // controller appears within a few frames instead of after a second.
    gm->LoadScene(SceneManager::activeSceneName(), 0);
    GameManager* next = StepUntilReload(gm, frames);
    ASSERT_NE(next, nullptr);
    EXPECT_LE(frames, 3);
    StateLog states;
    Step();
    EXPECT_EQ(GameManager::CurrentLevel, 5);
    // GameOver() had set the static IsRestart flag, which survives the reload and makes the new
    // controller play without a press of the play button.
    EXPECT_EQ(next->GetGameState(), GameState::Playing);
    EXPECT_EQ(states.raised, (std::vector<GameState>{GameState::Prepare, GameState::Playing}));
    EXPECT_LE(next->CurrentLevelData().MinLevelNumber, 5);
    EXPECT_GT(next->CurrentLevelData().MaxLevelNumber, 5);
}

TEST_F(GameControllerTest, FirstRowCoveringTheLevelWins) {
    struct Case {
        const char* rows;
        std::vector<LevelData> table;
        int level, row;
    };
    // The two rows meet at 5. Since upper bounds are excluded, level 4 belongs to row 0 and level
    // 5 to row 1, with no level in both.
    const std::vector<LevelData> adjacent = {Row(1, 5, 0), Row(5, 10, 1)};
    const std::vector<LevelData> overlapping = {Row(1, 10, 0), Row(3, 6, 1)};
    const Case cases[] = {
        {"1..5, 5..10", adjacent, 1, 0},    {"1..5, 5..10", adjacent, 4, 0},
        {"1..5, 5..10", adjacent, 5, 1},    {"1..5, 5..10", adjacent, 9, 1},
        {"1..10, 3..6", overlapping, 3, 0}, {"1..10, 3..6", overlapping, 4, 0},
        {"1..10, 3..6", overlapping, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " level " + std::to_string(c.level));
        Restart();
        Prefs::SetInt(kKey, c.level);
        GameManager* gm = LoadGameplay();
        // The table is replaced before the first frame, which is when the row is looked up.
        gm->levelsData = c.table;
        Step();
        const LevelData& want = c.table[c.row];
        const LevelData& got = gm->CurrentLevelData();
        ExpectSameRow(got, want);
        EXPECT_EQ(got.GroundColors, want.GroundColors);  // shared with the row, not copied
        // The start has already taken nine tiles from the count, so adding them back gives the
        // length that was drawn: 20 for row 0, with 11 left in platformCount.
        EXPECT_EQ(gm->platformCount + 9, want.MinPlatformNumber);
        EXPECT_EQ(gm->groundMaterial->color, (*want.GroundColors)[0]);
        EXPECT_EQ(gm->obstacleMaterial->color, (*want.ObstacleColors)[0]);
        EXPECT_FLOAT_EQ(PlayerController::Instance()->MovingSpeed(), want.MinBallSpeed);
        EXPECT_FLOAT_EQ(PlayerController::Instance()->TurnTime(), want.BallTurnTime);
    }
}

TEST_F(GameControllerTest, LevelOutsideEveryRowLeavesEverythingAsItWas) {
    const Color ground{0.25f, 0.5f, 0.75f, 1}, obstacle{0.75f, 0.5f, 0.25f, 1};
    for (int level : {0, 10, 50}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Restart();
        // Level 0 is what a game over reads when nothing is stored; a stored 0 would count as 1.
        GameManager* gm = LoadRestart(level);
        gm->levelsData = {Row(1, 5, 0), Row(5, 10, 1)};
        gm->groundMaterial->color = ground;
        gm->obstacleMaterial->color = obstacle;
        // Values that no row here contains, so a start that wrote any speed or turn time would
        // show up below.
        PlayerController::Instance()->SetMovingSpeed(3.5f);
        PlayerController::Instance()->SetTurnTime(0.7f);
        Step();
        EXPECT_EQ(GameManager::CurrentLevel, level);
        // No row was chosen: the controller's row is still an empty one.
        ExpectSameRow(gm->CurrentLevelData(), LevelData{});
        // The count stayed 0; the three empty start tiles took it below.
        EXPECT_EQ(gm->platformCount, -3);
        EXPECT_EQ(gm->groundMaterial->color, ground);
        EXPECT_EQ(gm->obstacleMaterial->color, obstacle);
        EXPECT_FLOAT_EQ(PlayerController::Instance()->MovingSpeed(), 3.5f);
        EXPECT_FLOAT_EQ(PlayerController::Instance()->TurnTime(), 0.7f);
        ASSERT_EQ(gm->PlatformPool().size(), 3u);
        for (const PlatformController* t : gm->PlatformPool()) EXPECT_FLOAT_EQ(t->lastCoinFrequency, 0.0f);
        // With the count already below zero the call must add no tile and must not bring up the
        // end platform either.
        gm->CreateNextPlatform();
        EXPECT_EQ(gm->PlatformPool().size(), 3u);
        EXPECT_FALSE(gm->endPlatformControl->gameObject().activeSelf());
    }
}

TEST_F(GameControllerTest, StartDrawsLengthThenGroundThenObstacleColourThenSpeed) {
    LevelData row = Row(1, 10, 0);
    row.MinPlatformNumber = 10;
    row.MaxPlatformNumber = 20;
    row.MinBallSpeed = 5;
    row.MaxBallSpeed = 9;
    row.BallTurnTime = 0.3f;
    row.GroundColors = Colors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}});
    row.ObstacleColors = Colors({{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}});
    Prefs::SetInt(kKey, 1);
    GameManager* gm = LoadGameplay();
    gm->levelsData = {row};
    // Distinct values, so any other order gives other results.
    Random::SetScripted({0.55f, 0.3f, 0.8f, 0.25f});
    Step();
    EXPECT_EQ(gm->platformCount + 9, 15);
    EXPECT_EQ(gm->groundMaterial->color, (*row.GroundColors)[1]);
    EXPECT_EQ(gm->obstacleMaterial->color, (*row.ObstacleColors)[3]);
    EXPECT_FLOAT_EQ(PlayerController::Instance()->MovingSpeed(), 6.0f);
    EXPECT_FLOAT_EQ(PlayerController::Instance()->TurnTime(), 0.3f);
}

}  // namespace
