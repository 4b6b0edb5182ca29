#pragma once
// A collectible on a tile: a coin or a magnet. Both spin; the ball takes them by touching them. In magnet
// mode, coins just ahead of the ball fly to it.
#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

enum class ItemType : int32_t { COIN = 0, MAGNET = 1 };

class ItemController : public platform::Component {
  public:
    // Spin speed bounds, degrees per second.
    float minRotatingSpeed = 150;
    float maxRotatingSpeed = 250;
    ItemType itemType = ItemType::COIN;

    // Size of the mesh's world bounds.
    platform::Vector3 GetSize();
    float RotatingSpeed() const { return rotatingSpeed; }

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

  private:
    platform::Sequence MovingToPlayer();
    void Collect();

    platform::MeshRenderer* meshRender = nullptr;
    float rotatingSpeed = 0;
};

// Turns a decorative image 3 degrees a frame about its own z axis.
class Rotatimg : public platform::Component {
  public:
    void Update() override;
};
