#include "platform/core/runtime.h"

namespace platform {

void SceneManager::Register(const std::string& name, ScreenBuilder builder) {
    Runtime::Get().screens.push_back({name, std::move(builder)});
}
void SceneManager::LoadScene(const std::string& name) {
    int i = IndexOf(name);
    if (i >= 0) LoadScene(i);
}
void SceneManager::LoadScene(int index) {
    Runtime& rt = Runtime::Get();
    // A load asked for while a screen is being built waits too: the objects being built are in use.
    if (rt.inFrame() || rt.constructing())
        rt.RequestLoad(index);
    else
        rt.LoadNow(index);
}
std::string SceneManager::activeSceneName() {
    Runtime& rt = Runtime::Get();
    return rt.activeScreen >= 0 ? rt.screens[rt.activeScreen].name : std::string();
}
int SceneManager::activeSceneIndex() {
    return Runtime::Get().activeScreen;
}
int SceneManager::IndexOf(const std::string& name) {
    auto& s = Runtime::Get().screens;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace platform
