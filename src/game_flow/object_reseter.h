#pragma once
// The recycler: a trigger volume behind the ball that switches off what the ball has left behind and
// lays one new tile at the front for every tile it takes away.
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class ObjectReseter : public platform::Component {
  public:
    void OnTriggerEnter(platform::Collider& other) override;

    // Each object it switches off (a tile, or an obstacle, coin or magnet), at once and before a tile
    // taken away is laid again at the front: the camera may still see it, so the screen's look keeps a
    // picture of it until it cannot.
    platform::Event<platform::GameObject&> tookAway;

  private:
    platform::GameObject* currentObject = nullptr;
};

// Keeps its object a fixed offset from a target along z (the recycler rides behind the ball).
class FollowBehind : public platform::Component {
  public:
    platform::Transform* target = nullptr;
    float zOffset = -6.0f;
    void Update() override;
    void Start() override { Update(); }
};
