#pragma once
// One row of the level tuning table: bounds that each attempt at a level draws its track from.
#include <memory>
#include <vector>

#include "game_flow/easy_type.h"
#include "platform/core/math.h"

struct ObstacleData {
    float MinObstacleZScale = 0;  // depth scale of a tile's obstacles, drawn per tile
    float MaxObstacleZScale = 0;
    float ObstacleFrequency = 0;       // chance per ground cell
    float MinObstacleMovingSpeed = 0;  // world units per second
    float MaxObstacleMovingSpeed = 0;
    float MovingObstacleFrequency = 0;  // chance that a placed obstacle slides
};

struct PlatformSpaceData {
    float MinPlatformSpace = 0;  // gap before a tile, world units
    float MaxPlatformSpace = 0;
    float SpacingPlatformFrequency = 0;  // chance that a tile has a gap before it
};

struct LevelData {
    int MinLevelNumber = 0;  // included
    int MaxLevelNumber = 0;  // excluded
    float MinBallSpeed = 0;  // world units per second, both bounds included
    float MaxBallSpeed = 0;
    float BallTurnTime = 0;     // seconds per lane change
    int MinPlatformNumber = 0;  // tiles, included
    int MaxPlatformNumber = 0;  // excluded; equal bounds give MinPlatformNumber
    float CoinFrequency = 0;    // chance per free ground cell
    float MagnetFrequency = 0;
    ::ObstacleData ObstacleData;
    ::PlatformSpaceData PlatformSpaceData;
    // Shared with the table's row, so copying a row (as the chosen row of an attempt) copies no lists.
    // Null in a row that was never filled in.
    std::shared_ptr<const std::vector<platform::Color>> GroundColors;
    std::shared_ptr<const std::vector<platform::Color>> ObstacleColors;
    std::shared_ptr<const std::vector<LerpType>> ObstacleMovingTypes;
};
