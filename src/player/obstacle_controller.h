#pragma once
// An obstacle on a tile; the ball dies on touching it (it carries the tag "Finish"). Some slide one lane
// over and back, forever, with an easing curve from the level's list.
#include "game_flow/easy_type.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

class ObstacleController : public platform::Component {
  public:
    // Size of the mesh's world bounds, after scaling.
    platform::Vector3 GetSize();

    // Every activation from the pool draws its motion anew.
    void OnEnable() override;

    // What this activation drew (read by tests): whether it slides, and how.
    bool IsSliding() const { return sliding; }
    LerpType SlideLerpType() const { return lerpType; }
    float SlideTime() const { return movingTime; }
    platform::Vector3 SlideEnd() const { return endPos; }

  private:
    platform::Sequence Moving();

    platform::MeshRenderer* meshRender = nullptr;
    bool sliding = false;
    LerpType lerpType = LerpType::Liner;
    float movingTime = 0;
    platform::Vector3 endPos{0.0f};
};
