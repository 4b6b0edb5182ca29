#include "app/screens/splash_look.h"

#include <cmath>

#include "platform/core/runtime.h"
#include "ui/character_manager.h"

using namespace platform;

namespace {
// As the ball in play turns: 20 degrees for every unit it rolls.
constexpr float kRollDegreesPerUnit = 20.0f;
}  // namespace

void SplashLook::Start() {
    // Dressed as the character the player will play with.
    CharacterManager* characters = CharacterManager::Instance();
    if (!characters || characters->characters.empty() || !model) return;
    const auto index = static_cast<std::size_t>(characters->WornIndexUnreported());
    GameObject* look = characters->characters[index].original();
    auto* from = look->GetComponent<MeshFilter>();
    auto* to = model->gameObject().GetComponent<MeshFilter>();
    auto* fromRenderer = look->GetComponent<MeshRenderer>();
    auto* toRenderer = model->gameObject().GetComponent<MeshRenderer>();
    if (from && to) to->sharedMesh = from->sharedMesh;
    if (fromRenderer && toRenderer) toRenderer->sharedMaterial = fromRenderer->sharedMaterial;
}

void SplashLook::Update() {
    if (!ball) return;
    const float step = speed * Time::deltaTime();
    Vector3 at = ball->position() + Vector3(0.0f, 0.0f, step);
    if (at.z > kWindBack) {
        const Vector3 back(0.0f, 0.0f, -kWindBack);
        at += back;
        for (Transform* t : tiles) t->SetPosition(t->position() + back);
        for (Transform* t : scenery) t->SetPosition(t->position() + back);
        // The trail sees the jump and starts afresh, rather than drawing one streak the whole way back.
    }
    ball->SetPosition(at);
    roll_ = std::fmod(roll_ + step * kRollDegreesPerUnit, 360.0f);
    if (model) model->SetLocalEulerAngles({roll_, 0.0f, 0.0f});
    if (view) view->SetPosition(at + viewFromBall);
    // A tile wholly behind the camera is out of its sight: it goes round to the front of the ring.
    const float behind = (view ? view->position().z : at.z) - tileDepth;
    const float ring = tileDepth * static_cast<float>(tiles.size());
    for (Transform* t : tiles)
        if (t->position().z < behind) t->SetPosition(t->position() + Vector3(0.0f, 0.0f, ring));
    for (Transform* c : coins) {
        Vector3 e = c->localEulerAngles();
        e.y = std::fmod(e.y + 180.0f * Time::deltaTime(), 360.0f);
        c->SetLocalEulerAngles(e);
    }
}
