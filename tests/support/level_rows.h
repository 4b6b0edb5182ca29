#pragma once
// Level rows in tests: their colour lists, and a comparison field by field whose message names the field
// that differs.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "game_flow/level_data.h"

// A row's colour list, shared the way the loaded table shares it.
inline std::shared_ptr<const std::vector<platform::Color>> Colors(std::vector<platform::Color> c) {
    return std::make_shared<const std::vector<platform::Color>>(std::move(c));
}

// Lists are compared by what they hold; a null list matches only a null list.
template <typename T>
void ExpectSameList(const std::shared_ptr<const std::vector<T>>& got,
                    const std::shared_ptr<const std::vector<T>>& want, const char* name) {
    if (!want || !got) {
        EXPECT_EQ(got == nullptr, want == nullptr) << name << (got ? " is set" : " is null");
        return;
    }
    EXPECT_EQ(*got, *want) << name;
}

inline void ExpectSameRow(const LevelData& got, const LevelData& want) {
    EXPECT_EQ(got.MinLevelNumber, want.MinLevelNumber);
    EXPECT_EQ(got.MaxLevelNumber, want.MaxLevelNumber);
    EXPECT_EQ(got.MinBallSpeed, want.MinBallSpeed);
    EXPECT_EQ(got.MaxBallSpeed, want.MaxBallSpeed);
    EXPECT_EQ(got.BallTurnTime, want.BallTurnTime);
    EXPECT_EQ(got.MinPlatformNumber, want.MinPlatformNumber);
    EXPECT_EQ(got.MaxPlatformNumber, want.MaxPlatformNumber);
    EXPECT_EQ(got.CoinFrequency, want.CoinFrequency);
    EXPECT_EQ(got.MagnetFrequency, want.MagnetFrequency);
    const ObstacleData &o = got.ObstacleData, &wo = want.ObstacleData;
    EXPECT_EQ(o.MinObstacleZScale, wo.MinObstacleZScale);
    EXPECT_EQ(o.MaxObstacleZScale, wo.MaxObstacleZScale);
    EXPECT_EQ(o.ObstacleFrequency, wo.ObstacleFrequency);
    EXPECT_EQ(o.MinObstacleMovingSpeed, wo.MinObstacleMovingSpeed);
    EXPECT_EQ(o.MaxObstacleMovingSpeed, wo.MaxObstacleMovingSpeed);
    EXPECT_EQ(o.MovingObstacleFrequency, wo.MovingObstacleFrequency);
    const PlatformSpaceData &s = got.PlatformSpaceData, &ws = want.PlatformSpaceData;
    EXPECT_EQ(s.MinPlatformSpace, ws.MinPlatformSpace);
    EXPECT_EQ(s.MaxPlatformSpace, ws.MaxPlatformSpace);
    EXPECT_EQ(s.SpacingPlatformFrequency, ws.SpacingPlatformFrequency);
    ExpectSameList(got.GroundColors, want.GroundColors, "GroundColors");
    ExpectSameList(got.ObstacleColors, want.ObstacleColors, "ObstacleColors");
    ExpectSameList(got.ObstacleMovingTypes, want.ObstacleMovingTypes, "ObstacleMovingTypes");
}
