#pragma once
// The splash screen's picture: the player's ball rolling down the track under the first levels' sky, the
// camera riding behind it as in play. The track is a ring of tiles: one the camera has left behind is
// laid again ahead. Nothing here is part of the game's rules: it draws nothing from the game's random
// source and writes nothing to the trace.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

class SplashLook : public platform::Component {
  public:
    platform::Transform* ball = nullptr;        // moves along the track
    platform::Transform* model = nullptr;       // the ball's picture: it turns as it rolls
    platform::Transform* view = nullptr;        // the camera
    std::vector<platform::Transform*> tiles;    // the ring, each carrying what stands on it
    std::vector<platform::Transform*> coins;    // they spin
    std::vector<platform::Transform*> scenery;  // moved back with the rest when the run is wound back
    float speed = 6.0f;
    float tileDepth = 6.0f;
    platform::Vector3 viewFromBall{0.0f, 5.2f, -8.0f};

    // So far along, everything is wound back together by the same whole number of tiles and pillar
    // steps: the picture does not change, and the positions stay small enough to be exact.
    static constexpr float kWindBack = 420.0f;

    void Start() override;
    void Update() override;

  private:
    float roll_ = 0.0f;
};
