#pragma once
// One tile of the track: ground cells, and the markers the recycler recognises it by.
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/scene.h"

class PlatformController : public platform::Component {
  public:
    std::vector<platform::MeshRenderer*> grounds;

    // Fills the tile with obstacles, coins and magnets by these chances. The tile stays bare until
    // obstacles and collectibles join the game; the call and its arguments are already the final ones.
    void HandlePlatform(float obstacleFrequency, float coinFrequency, float magnetFrequency,
                        float obstacleZScale);

    // What the last HandlePlatform asked for (shown by the trace and read by tests).
    float lastObstacleFrequency = 0, lastCoinFrequency = 0, lastMagnetFrequency = 0, lastObstacleZScale = 0;
    int handleCount = 0;
};
