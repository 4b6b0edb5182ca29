// The level tuning row of an attempt and its start draws.
#include "game_flow/game_manager.h"
#include "game_flow/level_table.h"
#include "platform/core/random.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/prefs/prefs.h"
#include "player/player_controller.h"

using namespace platform;

// "MaxPassedLevel" as the level to play. A damaged or hand-edited value would start a level that no row
// covers, where the ball never moves: below 1 it counts as 1, above MaxLevel as MaxLevel. The store
// keeps what it holds; passing a checkpoint replaces it as usual.
int GameManager::StoredLevel(int absentDefault) {
    if (!Prefs::HasKey(MaxPassedLevel_PPK)) return absentDefault;
    const int stored = Prefs::GetInt(MaxPassedLevel_PPK, absentDefault);
    if (stored < 1) {
        Debug::Log("MaxPassedLevel " + std::to_string(stored) + " is below 1; playing level 1");
        return 1;
    }
    if (stored > MaxLevel) {
        Debug::Log("MaxPassedLevel " + std::to_string(stored) +
                   " is above the highest level; playing level " + std::to_string(MaxLevel));
        return MaxLevel;
    }
    return stored;
}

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
    if (Trace::IsOpen()) Trace::Event("level", {{"number", CurrentLevel}, {"platformCount", platformCount}});
}
