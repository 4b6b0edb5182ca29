#pragma once
// Keeps the ball framed: follows its x exactly and keeps the starting height and distance, smoothly,
// and only while the game is being played.
#include "platform/core/math.h"
#include "platform/core/object.h"

class CameraController : public platform::Component {
  public:
    float smoothTime = 0.1f;

    void Move(float time);
    platform::Sequence Moving(float time);

    float OriginalZDistance() const { return originalZDistance; }
    float OriginalYDistance() const { return originalYDistance; }

    void Start() override;
    void Update() override;

  private:
    platform::Vector3 velocity{0.0f};
    float originalZDistance = 0;
    float originalYDistance = 0;
    float originalY = 0;
};
