#pragma once
// An obstacle on a tile; the ball dies on touching it (it carries the tag "Finish").
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

class ObstacleController : public platform::Component {
  public:
    // Size of the mesh's world bounds, after scaling.
    platform::Vector3 GetSize();

  private:
    platform::MeshRenderer* meshRender = nullptr;
};
