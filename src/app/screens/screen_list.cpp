#include "app/screens/screens.h"
#include "platform/core/runtime.h"

using namespace platform;

// The app's screens in list order: the splash screen opens the app, play is at 1, the exit screen at 3.
void screens::RegisterAll() {
    SceneManager::Register(Splash, BuildSplash);
    SceneManager::Register(Gameplay, BuildGameplay);
    SceneManager::Register(Character, BuildCharacter);
    SceneManager::Register(Exit, BuildExit);
}
