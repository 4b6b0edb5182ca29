#pragma once
// Writes down the track as the game lays it, frame by frame, for the line search (player/line_search.h):
// every tile's ground, every obstacle with where it will slide, the finishing floor and wall, and the ball's
// z after each frame from the moment it began. What the recycler takes away behind the ball stays written.
#include <cstdint>
#include <vector>

#include "player/line_search.h"

class TrackRecorder {
  public:
    TrackRecorder();
    // A new timeline: frame 0 is now, with the ball at `ballZ` rolling at `speed` in frames of `dt`.
    void Begin(float ballZ, float speed, float dt);
    // Call after each frame: moves the timeline on a frame and writes down what has been laid since (with
    // `nextFrame` false, only writes down what is there, as at the timeline's start). True when something
    // new was written.
    bool Observe(bool nextFrame = true);
    // The ball's z after `frame` frames of the timeline.
    float ZAt(int frame);
    // The track written so far, its timeline reaching `ahead` units past the furthest thing laid.
    const line_search::Track& Track(float ahead);
    int frame() const { return frame_; }
    bool wallLaid() const { return wallLaid_; }
    // The far end of everything laid.
    float laidTo() const { return laidTo_; }
    // The nearest z of what was written since ClearNews().
    float newsFrom() const { return newsFrom_; }
    void ClearNews() { newsFrom_ = 1e30f; }

  private:
    void ExtendTo(float z);
    void Record(class ObstacleController& o);

    line_search::Track track_;
    float speed_ = 0, dt_ = 0;
    int frame_ = 0;
    bool wallLaid_ = false;
    float laidTo_ = -1e30f;
    float newsFrom_ = 1e30f;
    std::vector<float> tileZ_;           // per tile of the pool, the z its ground was written at
    std::vector<int> obstacleSeen_;      // per obstacle of the pool, the activation written
    std::vector<uint8_t> obstacleWait_;  // its motion is not drawn yet
};
