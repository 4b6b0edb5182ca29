#pragma once
// The recycler takes a tile (or an obstacle, coin or magnet) away once the ball is a few units past it,
// but the camera's lowest line of sight reaches further back than that, so the piece would vanish from
// the bottom of the screen and leave the sea showing where the track was. TrackWake keeps a picture of
// each piece taken away (the same meshes and materials at the same places, nothing the game's rules or its
// physics can meet) until the camera can no longer see any of it. What the game lays and takes away, and
// when, stays exactly as it was.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/scene.h"

class TrackWake : public platform::Component {
  public:
    // Pictures kept at once (the one kept longest is reused when every one is showing), and the drawn
    // children of a piece a picture copies (a tile has three ground cells).
    static constexpr int kPictures = 24;
    static constexpr int kParts = 4;

    platform::Camera* camera = nullptr;

    // Builds the hidden pictures, once, with the screen.
    void MakePictures();
    // Takes a picture of `piece`, just switched off: of its direct children that are drawn.
    void Keep(const platform::GameObject& piece);
    // Lets go of every picture the camera cannot see any part of.
    void Update() override;

    int showing() const;
    const std::vector<platform::GameObject*>& pictures() const { return pictures_; }

  private:
    bool InView(const platform::GameObject& picture) const;

    std::vector<platform::GameObject*> pictures_;
    std::vector<uint64_t> keptAt_;  // when each picture was taken, to reuse the oldest
    uint64_t kept_ = 0;
    float lowestEye_ = 1e30f;  // the camera's lowest height so far: it sees furthest back from there
};
