// The level tuning row of an attempt and its start draws.
#include "game_flow/game_manager.h"
#include "game_flow/level_table.h"
#include "platform/core/random.h"
#include "platform/device/trace.h"
#include "player/player_controller.h"

using namespace platform;

void GameManager::ChooseLevelData() {
    const LevelData* row = FindLevelRow(levelsData, CurrentLevel);
    if (row) {
        currentLevelData = *row;
        // Draw order matters for repeatable runs: length, ground colour, obstacle colour, speed.
        platformCount = Random::Range(row->MinPlatformNumber, row->MaxPlatformNumber);
        // The table loader refuses rows without colours; a row built in code is checked here too.
        if (row->GroundColors && !row->GroundColors->empty()) {
            const auto& ground = *row->GroundColors;
            int g = Random::Range(0, static_cast<int>(ground.size()));
            if (groundMaterial) groundMaterial->color = ground[g];
        }
        if (row->ObstacleColors && !row->ObstacleColors->empty()) {
            const auto& obstacle = *row->ObstacleColors;
            int o = Random::Range(0, static_cast<int>(obstacle.size()));
            if (obstacleMaterial) obstacleMaterial->color = obstacle[o];
        }
        float speed = Random::Range(row->MinBallSpeed, row->MaxBallSpeed);
        if (auto* ball = PlayerController::Instance()) {
            ball->SetMovingSpeed(speed);
            ball->SetTurnTime(row->BallTurnTime);
        }
    }
    Trace::Event("level", {{"number", CurrentLevel}, {"platformCount", platformCount}});
}
