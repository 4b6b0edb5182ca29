/*
 * Stands a fixed pool of look-alikes in for pieces that leave play while the camera can still see
 * them. MakePictures has to run first; Keep then copies a piece's placement, meshes and materials
 * into a free picture, and each Update hides the pictures that have dropped below the view's lower
 * edge, which frees them for a later Keep.
 */
#include "app/screens/track_wake.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/core/runtime.h"

using namespace platform;

void TrackWake::MakePictures() {
    pictures_.reserve(kPictures);
    // Runs parallel to pictures_, one entry per index, so this is to be called once: Keep reads
    // both with the same slot.
    keptAt_.assign(kPictures, 0);
    for (int i = 0; i < kPictures; ++i) {
        GameObject* picture = CreateObject("LeftBehind");
        for (int k = 0; k < kParts; ++k) {
            GameObject* part = CreateObject("Part", &picture->transform());
            part->AddComponent<MeshFilter>();
            part->AddComponent<MeshRenderer>();
        }
        picture->SetActive(false);
        pictures_.push_back(picture);
    }
}

void TrackWake::Keep(const GameObject& piece) {
    if (pictures_.empty()) return;
    // The first hidden picture wins. With all of them showing, the smallest stamp does: of 7, 5
    // and 9, slot 1 is reused.
    std::size_t slot = 0;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        if (!pictures_[i]->activeSelf()) {
            slot = i;
            break;
        }
        if (keptAt_[i] < keptAt_[slot]) slot = i;
    }
    GameObject* picture = pictures_[slot];
    Transform& at = picture->transform();
    const Transform& from = piece.transform();
    at.SetPosition(from.position());
    at.SetEulerAngles(from.eulerAngles());
    // Pictures have no parent, so the piece's world scale serves as their local scale.
    at.SetLocalScale(from.lossyScale());
    std::size_t used = 0;
    for (Transform* child : from.children()) {
        if (used == static_cast<std::size_t>(kParts)) break;
        const GameObject& c = child->gameObject();
        auto* filter = c.GetComponent<MeshFilter>();
        auto* renderer = c.GetComponent<MeshRenderer>();
        if (!c.activeSelf() || !filter || !filter->sharedMesh || !renderer || !renderer->enabled() ||
            !renderer->sharedMaterial)
            continue;
        Transform& part = *at.GetChild(used++);
        part.SetLocalPosition(child->localPosition());
        part.SetLocalEulerAngles(child->localEulerAngles());
        part.SetLocalScale(child->localScale());
        part.gameObject().GetComponent<MeshFilter>()->sharedMesh = filter->sharedMesh;
        part.gameObject().GetComponent<MeshRenderer>()->sharedMaterial = renderer->sharedMaterial;
        part.gameObject().SetActive(true);
    }
    // A reused picture may still show parts of its last piece.
    for (std::size_t k = used; k < at.childCount(); ++k) at.GetChild(k)->gameObject().SetActive(false);
    keptAt_[slot] = ++kept_;
    picture->SetActive(used > 0);
}

bool TrackWake::InView(const GameObject& picture) const {
    // The camera only moves forward and its pitch stays, so a piece wholly below its lowest sight line,
    // taken from the lowest the camera has been, stays out of view.
    const Vector3 eye = camera->transform().position();
    const Vector3 from{eye.x, lowestEye_, eye.z};
    const float half = camera->fieldOfView * 0.5f * 3.14159265f / 180.0f;
    // The lower sight line's normal, pointing into view. For a level camera with a 60 degree field
    // it is 0.87 up and 0.5 forward.
    const Vector3 inward = camera->up() * std::cos(half) + camera->forward() * std::sin(half);
    const Vector3 reach = glm::abs(inward);
    for (Transform* child : picture.transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        const Bounds b = child->gameObject().GetComponent<MeshRenderer>()->bounds();
        // Adding the box's reach along the normal tests its innermost corner, so a piece partly in
        // view is kept.
        if (glm::dot(b.center - from, inward) + glm::dot(b.extents(), reach) > 0.0f) return true;
    }
    return false;
}

void TrackWake::Update() {
    if (!camera) return;
    // Lowered before the tests below, since InView measures from it.
    lowestEye_ = std::min(lowestEye_, camera->transform().position().y);
    for (GameObject* picture : pictures_)
        if (picture->activeSelf() && !InView(*picture)) picture->SetActive(false);
}

int TrackWake::showing() const {
    int n = 0;
    for (const GameObject* picture : pictures_) n += picture->activeSelf() ? 1 : 0;
    return n;
}
