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
    // Where the slide will have put it after `frames` more unpaused frames of `dt` each (where it is, when
    // it stands still).
    platform::Vector3 PositionAfter(int frames, float dt) const;
    // Times it was switched on, and whether this activation has drawn its motion yet (a frame after).
    int Activations() const { return activations; }
    bool MotionDrawn() const { return motionDrawn; }

  private:
    platform::Sequence Moving();
    platform::Vector3 LegPosition(bool onWayBack, float t) const;

    platform::MeshRenderer* meshRender = nullptr;
    bool sliding = false;
    LerpType lerpType = LerpType::Liner;
    float movingTime = 0;
    platform::Vector3 startPos{0.0f}, endPos{0.0f};
    float t2 = 0;       // time into the current leg
    bool back = false;  // on the way back to startPos
    int activations = 0;
    bool motionDrawn = false;
};
