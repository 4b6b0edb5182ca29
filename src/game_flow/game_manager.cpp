/*
 * Runs a level as a set of states, announcing each change made through SetGameState to the
 * listeners of GameStateChanged. Start prepares the level and, on a restart, goes straight into
 * play. PassLevel and GameOver leave their outcome in the static CurrentLevel and IsRestart, which
 * outlive the scene, so the controller of the next scene load can pick them up. Music changes and
 * scene loads are coroutines that wait out their delay before acting.
 */
#include "game_flow/game_manager.h"
#include "platform/device/debug.h"
#include "platform/device/image.h"
#include "services/share_manager.h"

#include "game_flow/end_platform_controller.h"
#include "platform/core/process_reset.h"
#include "platform/device/debug.h"
#include "platform/device/image.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs.h"
#include "player/player_controller.h"
#include "services/share_manager.h"
#include "services/sound_manager.h"
#include "ui/ui_manager.h"

using namespace platform;

GameManager* GameManager::instance_ = nullptr;
int GameManager::CurrentLevel = 0;
bool GameManager::IsRestart = false;
ClassEvent<GameState> GameManager::GameStateChanged;

namespace {
// A fresh process starts at the stored level, not as a restart.
const ProcessReset kReset(ResetScope::Game, "game manager", [] {
    GameManager::CurrentLevel = 0;
    GameManager::IsRestart = false;
});
}  // namespace

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::Prepare:
            return "Prepare";
        case GameState::Playing:
            return "Playing";
        case GameState::Pause:
            return "Pause";
        case GameState::Revive:
            return "Revive";
        case GameState::GameOver:
            return "GameOver";
        case GameState::PassLevel:
            return "PassLevel";
    }
    return "?";
}

void GameManager::Awake() {
    // The newest controller wins.
    if (instance_ && instance_ != this) DestroyImmediate(&instance_->gameObject());
    // Set after the old controller is destroyed, because its OnDestroy clears the pointer while it
    // still holds the place.
    instance_ = this;
}

void GameManager::OnDestroy() {
    // A controller destroyed after another has taken over must leave the new one's pointer alone.
    if (instance_ == this) instance_ = nullptr;
}

void GameManager::SetGameState(GameState value) {
    // Setting the current state again raises nothing, so listeners hear real changes only. The
    // field is updated before the event, so a listener that reads it sees the new state.
    if (value == gameState) return;
    gameState = value;
    if (Trace::IsOpen()) Trace::Event("state", {{"name", GameStateName(value)}});
    GameStateChanged.Raise(value);
}

void GameManager::Start() {
    Application::SetTargetFrameRate(60);
    SetGameState(GameState::Prepare);
    if (endPlatformControl) endPlatformControl->gameObject().SetActive(false);
    isRevived = false;
    reviveWaitTime_ = reviveWaitTime;
    MeasurePlatform();
    // On a restart CurrentLevel already holds what PassLevel or GameOver chose, and reading the
    // stored level here would undo it.
    if (!IsRestart) {
        if (!Prefs::HasKey(MaxPassedLevel_PPK)) Prefs::SetInt(MaxPassedLevel_PPK, 1);
        CurrentLevel = StoredLevel(1);
    }
    // Overrides both the stored level and a restart's; it has to be settled before the level's
    // data is chosen.
    if (testingLevel != 0) CurrentLevel = testingLevel;
    ChooseLevelData();
    LayStartPlatforms();
    MakeCoinExplodes();
    MakeSpares();
    // Comes last because PlayingGame raises the Playing state and clears IsRestart, which the
    // level choice above still needs.
    if (IsRestart) PlayingGame();
}

void GameManager::PlayingGame() {
    SetGameState(GameState::Playing);
    StartSequence(PlayBackgroundMusic(0.5f));
    // Used up once play begins: a ReStart in the middle of play then loads the stored level again.
    IsRestart = false;
    if (player) {
        Vector3 p = player->position();
        // Only x returns to the middle; y and z are kept, so a continued game resumes at the same
        // height and depth.
        player->SetPosition({0.0f, p.y, p.z});
    }
    Time::SetTimeScale(1.0f);
}

void GameManager::PauseGame() {
    SetGameState(GameState::Pause);
    StartSequence(PauseBackgroundMusic(0.0f));
}

void GameManager::UnPauseGame() {
    SetGameState(GameState::Playing);
    StartSequence(PlayBackgroundMusic(0.5f));
}

void GameManager::Revive() {
    SetGameState(GameState::Revive);
    StartSequence(PauseBackgroundMusic(0.5f));
}

void GameManager::GameOver() {
    SetGameState(GameState::GameOver);
    StartSequence(PauseBackgroundMusic(0.5f));
    IsRestart = true;
    // Chosen now, since IsRestart makes the next Start skip its own reading of the stored level.
    CurrentLevel = StoredLevel(0);
}

// Gives null when there is no share manager, no screenshot path, or a file that does not load.
std::shared_ptr<Texture> GameManager::LoadedScrenshot() const {
    auto* share = KestrovGames::ShareManager::Instance();
    if (!share || share->ScreenshotPath().empty()) return nullptr;
    auto picture = std::make_shared<Texture>();
    std::string error;
    // Where nothing is drawn (headless) no file was written: the panel shows no picture.
    if (!LoadPngTexture(share->ScreenshotPath(), *picture, error)) {
        Debug::Log("screenshot: " + error);
        return nullptr;
    }
    return picture;
}

void GameManager::SetContinueGame() {
    // Set before PlayingGame raises its event, so listeners to that change already see the revive.
    isRevived = true;
    PlayingGame();
}

void GameManager::PassLevel() {
    SetGameState(GameState::PassLevel);
    StartSequence(PauseBackgroundMusic(0.5f));
    if (auto* sm = KestrovGames::SoundManager::Instance()) sm->PlaySound(sm->passLevel, true, 1.0f);
    IsRestart = true;
    if (endPlatformControl) endPlatformControl->HandlePlayHitEndWall();
    if (auto* ui = UIManager::Instance()) ui->FadeInPanel(uIFadingTime);
    // The reload waits as long as the panel's fade; CurrentLevel is moved on below for the next
    // Start to find.
    StartSequence(WaitAndReloadScene(uIFadingTime));
    if (testingLevel == 0) {
        for (int level : savedLevels) {
            // Only a level listed in savedLevels can raise the stored mark, and never lower it.
            // With 5 and 10 listed and 5 stored, passing 7 stores nothing and passing 10 stores
            // 10. This needs the level just passed, so it runs before the increment.
            if (level == CurrentLevel && level > Prefs::GetInt(MaxPassedLevel_PPK, 0)) {
                Prefs::SetInt(MaxPassedLevel_PPK, CurrentLevel);
                break;
            }
        }
    }
    // The top level replays itself rather than overflow into a level no row can cover.
    if (CurrentLevel < MaxLevel) CurrentLevel = CurrentLevel + 1;
}

void GameManager::LoadScene(const std::string& sceneName, float delay) {
    StartSequence(LoadingScene(sceneName, delay));
}

void GameManager::StartBackgroundMusic(float delay) {
    StartSequence(PlayBackgroundMusic(delay));
}
void GameManager::StopBackgroundMusic(float delay) {
    StartSequence(PauseBackgroundMusic(delay));
}

void GameManager::ReStart() {
    SceneManager::LoadScene(SceneManager::activeSceneIndex());
}

Sequence GameManager::PlayBackgroundMusic(float delay) {
    co_await Seconds{delay};
    // Looked up after the wait, so the code uses the manager that exists then, if there is one.
    auto* sm = KestrovGames::SoundManager::Instance();
    if (sm && sm->background.clip) sm->PlayMusic(sm->background, true);
}

Sequence GameManager::PauseBackgroundMusic(float delay) {
    co_await Seconds{delay};
    auto* sm = KestrovGames::SoundManager::Instance();
    if (sm && sm->background.clip) sm->StopMusic();
}

Sequence GameManager::WaitAndReloadScene(float delay) {
    co_await Seconds{delay};
    StartSequence(LoadingScene(SceneManager::activeSceneName(), 0.0f));
}

// The name is taken by value because the coroutine outlives the call that started it; a reference
// could dangle by the time the wait ends.
Sequence GameManager::LoadingScene(std::string name, float delay) {
    co_await Seconds{delay};
    SceneManager::LoadScene(name);
}

// The effect must not be null and has to outlive the wait, since it is used again afterwards.
Sequence GameManager::PlayParticle(ParticleSystem* effect) {
    co_await Seconds{effect->startLifetime};
    effect->gameObject().SetActive(false);  // burst over: back to its pool
}
