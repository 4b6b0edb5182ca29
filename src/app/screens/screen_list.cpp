#include "app/screens/screens.h"
#include "platform/core/runtime.h"

using namespace platform;

namespace {
// Until the splash screen exists, position 0 hands straight over to the gameplay screen.
class OpenGameplay : public Component {
  public:
    void Start() override { SceneManager::LoadScene(screens::Gameplay); }
};

// Position 3 quits as soon as it starts.
class QuitAtStart : public Component {
  public:
    void Start() override { Application::Quit(); }
};
}  // namespace

void screens::RegisterAll() {
    SceneManager::Register(Splash, [] {
        BuildServices();
        CreateObject("Splash")->AddComponent<OpenGameplay>();
    });
    SceneManager::Register(Gameplay, BuildGameplay);
    // The character carousel comes with its own screen; until then it leads back to play.
    SceneManager::Register(Character, [] {
        BuildServices();
        CreateObject("Character")->AddComponent<OpenGameplay>();
    });
    SceneManager::Register(Exit, [] { CreateObject("Exit")->AddComponent<QuitAtStart>(); });
}
