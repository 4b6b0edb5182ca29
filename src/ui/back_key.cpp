#include "ui/back_key.h"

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
    if (Input::backKeyDown()) OpenDialog(QuitDilog);
}
void QuitGameEscap::YesQuit() {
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
