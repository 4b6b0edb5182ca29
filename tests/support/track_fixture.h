#pragma once
// The real gameplay screen with one quiet row: a long track whose tiles stay bare unless a test fills one,
// so the pools hold only what a test puts there.
#include <vector>

#include "support/game_fixture.h"
#include "support/level_rows.h"

class TrackFixture : public GameFixture {
  public:
    // Every level, a fixed speed and turn time, `tiles` tiles, no gaps (a gap draw of exactly 0 still gives
    // one of length 0, so positions stay predictable) and nothing on the tiles; a test changes what it is
    // about.
    static LevelData QuietRow(int tiles = 200) {
        LevelData d;
        d.MinLevelNumber = 1;
        d.MaxLevelNumber = 1000;
        d.MinBallSpeed = d.MaxBallSpeed = 8;
        d.BallTurnTime = 0.25f;
        d.MinPlatformNumber = tiles;
        d.MaxPlatformNumber = tiles + 1;
        d.ObstacleData.MinObstacleZScale = d.ObstacleData.MaxObstacleZScale = 1;
        d.GroundColors = Colors({{0.2f, 0.2f, 0.2f, 1}});
        d.ObstacleColors = Colors({{0.8f, 0.1f, 0.1f, 1}});
        return d;
    }

  protected:
    // The screen at `level` with `row` as its only row, before its first frame: a test may still move
    // things or change the configuration.
    GameManager* Load(const LevelData& row = QuietRow(), int level = 1) {
        platform::Prefs::SetInt(GameManager::MaxPassedLevel_PPK, level);
        gm = LoadGameplay();
        gm->levelsData = {row};
        ball = PlayerController::Instance();
        return gm;
    }
    // The screen after its first frame, in Prepare.
    GameManager* Begin(const LevelData& row = QuietRow()) {
        Load(row);
        Step();
        return gm;
    }
    template <typename T>
    static int ActiveCount(const std::vector<T*>& pool) {
        int n = 0;
        for (T* e : pool) n += e->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    GameManager* gm = nullptr;
    PlayerController* ball = nullptr;
};
