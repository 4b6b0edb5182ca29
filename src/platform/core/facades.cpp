/*
 * Free functions and static accessors that forward to the one Runtime, so game code can build,
 * place and destroy objects or read the clock without holding the runtime. Building happens
 * between BeginConstruction and EndConstruction, which hold back Awake and OnEnable until the tree
 * exists and is placed. The Time, Application and Screen calls keep nothing here: a value set
 * through one is what the next read returns.
 */
#include "platform/core/runtime.h"

#include <algorithm>

namespace platform {

GameObject* CreateObject(const std::string& name, Transform* parent) {
    return Runtime::Get().NewObject(name, parent);
}

GameObject* Instantiate(const Template& t, const Vector3& position, const Vector3& eulerAngles) {
    Runtime& rt = Runtime::Get();
    rt.BeginConstruction();
    GameObject* root = t();
    // A template may return null. The construction is closed either way, or the depth would stay
    // above zero and later objects would not wake.
    if (root) {
        root->transform().SetPosition(position);
        root->transform().SetEulerAngles(eulerAngles);
    }
    rt.EndConstruction();
    return root;
}

Prefab::Prefab(Template make) : make_(std::move(make)) {
    Runtime& rt = Runtime::Get();
    rt.BeginConstruction();
    original_ = make_();
    if (original_) {
        original_->name += " (template)";
        // Switched off while still under construction, so EndConstruction finds the original
        // inactive and skips its Awake and OnEnable.
        original_->SetActive(false);
    }
    rt.EndConstruction();
}

GameObject* Prefab::Instantiate(const Vector3& position, const Vector3& eulerAngles) const {
    // Runs make_ again instead of copying original_, so changes made to the original do not reach
    // the instances. The qualified name picks the free function over this member.
    return platform::Instantiate(make_, position, eulerAngles);
}

void Destroy(GameObject* o) {
    Runtime::Get().DestroyLater(o);
}
void DestroyImmediate(GameObject* o) {
    Runtime::Get().DestroyNow(o);
}

void DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    while (o->transform().parent()) o = &o->transform().parent()->gameObject();
    // LoadNow tests the persistent mark on root objects only, so the mark goes on the topmost
    // parent and the whole tree survives with it.
    Runtime::Get().MarkPersistent(o);
}

// Time, Application, Screen, SceneManager: thin views of the runtime.
float Time::deltaTime() {
    return Runtime::Get().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Runtime::Get().unscaledDeltaTime;
}
double Time::time() {
    return Runtime::Get().time;
}
double Time::unscaledTime() {
    return Runtime::Get().unscaledTime;
}
float Time::timeScale() {
    return Runtime::Get().timeScale;
}
void Time::SetTimeScale(float s) {
    // A negative scale is stored as 0, so game time can stand still but not run backwards.
    Runtime::Get().timeScale = std::max(0.0f, s);
}
int64_t Time::frameCount() {
    return Runtime::Get().frameCount;
}

void Application::SetTargetFrameRate(int fps) {
    Runtime::Get().targetFrameRate = fps;
}
int Application::targetFrameRate() {
    return Runtime::Get().targetFrameRate;
}
void Application::Quit() {
    Runtime::Get().quitRequested = true;
}
bool Application::quitRequested() {
    return Runtime::Get().quitRequested;
}
void Application::SetCovered(bool covered) {
    Runtime::Get().covered = covered;
}
bool Application::covered() {
    return Runtime::Get().covered;
}

int Screen::width() {
    return Runtime::Get().screenWidth;
}
int Screen::height() {
    return Runtime::Get().screenHeight;
}
void Screen::SetSize(int w, int h) {
    Runtime::Get().screenWidth = w;
    Runtime::Get().screenHeight = h;
}

}  // namespace platform
