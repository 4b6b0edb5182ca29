#pragma once
// The recycler: a trigger volume behind the ball that switches off what the ball has left behind and
// lays one new tile at the front for every tile it takes away.
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class ObjectReseter : public platform::Component {
  public:
    void OnTriggerEnter(platform::Collider& other) override;

  private:
    platform::GameObject* currentObject = nullptr;
};

// Keeps its object a fixed offset from a target along z (the recycler rides behind the ball), but never
// further forward than an offset from a second transform (the camera), so that what the recycler takes
// away is out of the camera's sight even while the camera lags or stands still. A target more than
// `limitReach` ahead of the limit is followed alone: the track ahead of a ball that rolls on and on must
// still be laid.
class FollowBehind : public platform::Component {
  public:
    platform::Transform* target = nullptr;
    float zOffset = -6.0f;
    platform::Transform* limit = nullptr;
    float limitOffset = 0.0f;
    float limitReach = 30.0f;
    void Update() override;
    void Start() override { Update(); }
};
