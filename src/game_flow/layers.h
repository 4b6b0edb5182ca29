#pragma once
// Physics layers of the gameplay screen. The recycler meets only markers and loose track objects, so a
// tile's ground cells are never switched off behind the ball.
#include <cstdint>

namespace layers {
constexpr int Default = 0;
constexpr int Ground = 8;  // tile cells and the finishing platform's floor
constexpr int Marker = 9;  // the "Respawn" markers every tile carries
constexpr int Obstacle = 10;
constexpr int Item = 11;  // coins and magnets
constexpr int Player = 12;
constexpr int Recycler = 13;
constexpr int EndPlatform = 14;  // finishing wall

constexpr uint32_t Bit(int layer) {
    return 1u << layer;
}
// What the ball's probes may meet.
constexpr uint32_t BallProbeMask = Bit(Ground) | Bit(Obstacle) | Bit(EndPlatform);
}  // namespace layers
