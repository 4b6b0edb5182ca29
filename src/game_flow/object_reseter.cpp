#include "game_flow/object_reseter.h"

#include <algorithm>

#include "game_flow/game_manager.h"

using namespace platform;

void ObjectReseter::OnTriggerEnter(Collider& other) {
    GameObject& hit = other.gameObject();
    if (hit.tag != "Respawn") {
        hit.SetActive(false);
        return;
    }
    Transform* parent = hit.transform().parent();
    if (!parent) return;
    GameObject* tile = &parent->gameObject();
    if (tile == currentObject) return;  // a tile's second marker
    currentObject = tile;
    tile->SetActive(false);
    if (auto* gm = GameManager::Instance()) gm->CreateNextPlatform();
}

void FollowBehind::Update() {
    if (!target) return;
    Vector3 p = transform().position();
    float z = target->position().z + zOffset;
    const float limitZ = limit ? limit->position().z : 0.0f;
    if (limit && target->position().z - limitZ <= limitReach) z = std::min(z, limitZ + limitOffset);
    transform().SetPosition({p.x, p.y, z});
}
