#pragma once
// The track's measures, the same wherever it is shown: three lanes 2 units apart, tiles 6 units deep with
// one ground cell per lane, and the ball that rolls on them.
namespace track_shape {
constexpr float kLaneXs[3] = {-2.0f, 0.0f, 2.0f};
constexpr float kTileDepth = 6.0f;
constexpr float kCellWidth = 1.9f;
constexpr float kCellHeight = 0.5f;
constexpr float kBallRadius = 0.5f;  // the ball's collider; its picture is drawn about its centre
}  // namespace track_shape
