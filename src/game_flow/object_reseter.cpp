/*
 * Switches off loose objects on contact, but treats a Respawn object as a marker for its parent
 * tile, which is switched off and announced before GameManager is asked for the next one.
 */
#include "game_flow/object_reseter.h"

#include "game_flow/game_manager.h"

using namespace platform;

void ObjectReseter::OnTriggerEnter(Collider& other) {
    GameObject& hit = other.gameObject();
    if (hit.tag != "Respawn") {
        hit.SetActive(false);
        tookAway.Raise(hit);
        return;
    }
    Transform* parent = hit.transform().parent();
    if (!parent) return;
    GameObject* tile = &parent->gameObject();
    if (tile == currentObject) return;  // a tile's second marker
    currentObject = tile;
    tile->SetActive(false);
    tookAway.Raise(*tile);
    if (auto* gm = GameManager::Instance()) gm->CreateNextPlatform();
}

void FollowBehind::Update() {
    if (!target) return;
    Vector3 p = transform().position();
    // Only z follows the target; x and y stay as placed.
    transform().SetPosition({p.x, p.y, target->position().z + zOffset});
}
