#pragma once
// One tile of the track: ground cells, and the markers the recycler recognises it by. Once laid, it fills
// itself with obstacles, coins and magnets, one per frame, each on a cell of its own.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

class PlatformController : public platform::Component {
  public:
    // The cells, in order; each one's position is a spot, and the first one's depth is the cell depth.
    std::vector<platform::MeshRenderer*> grounds;

    // Starts HandlingPlatform; its first step runs inside this call.
    void HandlePlatform(float obstacleFrequency, float coinFrequency, float magnetFrequency,
                        float obstacleZScale);

    // What the last HandlePlatform asked for (read by tests).
    float lastObstacleFrequency = 0, lastCoinFrequency = 0, lastMagnetFrequency = 0, lastObstacleZScale = 0;
    int handleCount = 0;

    // The spots' storage is made with the tile: a tile first filled in play (one laid behind a gap at the
    // start) allocates nothing then.
    void Awake() override { listGroundPos.reserve(grounds.size()); }

  private:
    platform::Sequence HandlingPlatform(float obstacleFrequency, float coinFrequency, float magnetFrequency,
                                        float obstacleZScale);
    // Draws an index into the free spots and takes that spot out.
    platform::Vector3 TakeSpot();

    // Working values of the running filling; kept on the tile so a refill reuses their storage.
    std::vector<platform::Vector3> listGroundPos;
    float zGroundSize = 0;
};
