#pragma once
// The finishing platform: its wall passes the level, its caption names the next one.
#include "platform/core/object.h"
#include "platform/scene/scene.h"

class EndPlatformController : public platform::Component {
  public:
    platform::TextMesh* nextLevelText = nullptr;

    void SetNextLevelText(int nextLevel);
    void HandlePlayHitEndWall();
    // The caption rises 10 units in 0.7 s.
    platform::Sequence Handling();
};
