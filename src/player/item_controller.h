#pragma once
// A collectible on a tile: a coin or a magnet.
#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

enum class ItemType : int32_t { COIN = 0, MAGNET = 1 };

class ItemController : public platform::Component {
  public:
    float minRotatingSpeed = 150;
    float maxRotatingSpeed = 250;
    ItemType itemType = ItemType::COIN;

    platform::Vector3 GetSize();

  private:
    platform::MeshRenderer* meshRender = nullptr;
};
