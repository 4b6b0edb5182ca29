#pragma once
// The gameplay screen's look: a sky and fog matched to the level's ground colour, and the ball's blob
// shadow. Reads the shared materials the level recoloured; changes nothing the game rules read.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

class SceneLook : public platform::Component {
  public:
    const platform::Material* ground = nullptr;
    platform::Transform* ball = nullptr;
    platform::MeshRenderer* ballRenderer = nullptr;  // no shadow while the ball is hidden

    void Update() override;

    struct Sky {
        platform::Color top, horizon;
    };
    // Analogous to the ground: a pale horizon that the fog shares and a deeper top, never saturated.
    static Sky SkyFor(const platform::Color& ground);
};
