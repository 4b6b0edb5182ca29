#include "ui/back_key.h"

#include <string>

#include "game_flow/game_manager.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/input/input.h"

using namespace platform;

namespace {
constexpr int kGameplayScreen = 1;
constexpr int kExitScreen = 3;

void OpenDialog(GameObject* dialog) {
    if (dialog) dialog->SetActive(true);
    Time::SetTimeScale(0.0f);
}
void CloseDialog(GameObject* dialog) {
    if (dialog) dialog->SetActive(false);
    Time::SetTimeScale(1.0f);
}
}  // namespace

void ExitGameEscap::Update() {
    if (Input::backKeyDown()) OpenDialog(QuitDilog);
}
// Time stays frozen: the exit screen quits on its first frame, which waits for nothing.
void ExitGameEscap::YesQuit() {
    SceneManager::LoadScene(kExitScreen);
}
void ExitGameEscap::NoQuit() {
    CloseDialog(QuitDilog);
}

void QuitGameEscap::Update() {
    if (!Input::backKeyDown()) return;
    GameManager* gm = GameManager::Instance();
    const GameState state = gm ? gm->GetGameState() : GameState::Prepare;
    if (state == GameState::GameOver) {
        // The attempt is over: back to the home menu, with no new run started.
        GameManager::IsRestart = false;
        SceneManager::LoadScene(SceneManager::activeSceneIndex());
        Time::SetTimeScale(1.0f);
        return;
    }
    // The first entry's home menu is the only time the screen stands in Prepare past its first frame.
    quitsApp_ = state == GameState::Prepare;
    auto say = [](Text* t, const std::string& words) {
        if (t) t->text = words;
    };
    if (quitsApp_) {
        say(titleTxt, "Quit Tumbleron?");
        say(messageTxt, "Your coins and progress are saved.");
        say(yesTxt, "QUIT");
    } else {
        say(titleTxt, "Leave this run?");
        say(messageTxt, "Your coins are kept. Play starts again at level " +
                            std::to_string(GameManager::StartingLevel()) + ".");
        say(yesTxt, "LEAVE");
    }
    OpenDialog(QuitDilog);
}
void QuitGameEscap::YesQuit() {
    if (quitsApp_) {
        // As on the splash screen: the exit screen quits on its first frame, which waits for nothing.
        SceneManager::LoadScene(kExitScreen);
        return;
    }
    // The home menu, not a new attempt.
    GameManager::IsRestart = false;
    SceneManager::LoadScene(SceneManager::activeSceneIndex());
    Time::SetTimeScale(1.0f);
}
void QuitGameEscap::NoQuit() {
    CloseDialog(QuitDilog);
}

void CharacterEscap::Update() {
    if (Input::backKeyDown()) SceneManager::LoadScene(kGameplayScreen);
}

void ReloadExit::Start() {
    Loader();
}
void ReloadExit::Loader() {
    Debug::Log("Apk Quit");
    Application::Quit();
}

void ReStartGame::Reload() {
    SceneManager::LoadScene(SceneManager::activeSceneIndex());
}
