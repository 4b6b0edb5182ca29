#pragma once
// The game controller of the gameplay screen: state machine, level choice, track and pools.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game_flow/game_state.h"
#include "game_flow/level_data.h"
#include "platform/core/event.h"
#include "platform/core/runtime.h"
#include "platform/scene/scene.h"
#include "platform/scene/texture.h"

class EndPlatformController;
class PlatformController;
class ObstacleController;
class ItemController;

class GameManager : public platform::Component {
  public:
    static constexpr const char* MaxPassedLevel_PPK = "MaxPassedLevel";
    // The highest level play can reach: one more would overflow, and an open-ended row covers it.
    static constexpr int MaxLevel = INT32_MAX - 1;

    static GameManager* Instance() { return instance_; }
    static int CurrentLevel;
    static bool IsRestart;
    static platform::ClassEvent<GameState> GameStateChanged;
    // The level the home menu's play button starts: the last checkpoint passed (1 before any).
    static int StartingLevel() { return StoredLevel(1); }

    // Configured with the screen.
    int testingLevel = 0;
    float reviveWaitTime = 4;
    int emptyPlatformNumber = 3;
    int firstPlatformNumber = 6;
    // Coin bursts made with the level; the pool grows past it only when more play at once.
    int coinExplodeNumber = 4;
    float uIFadingTime = 1;
    std::vector<int> savedLevels;
    std::vector<LevelData> levelsData;
    EndPlatformController* endPlatformControl = nullptr;
    platform::Prefab platformPrefab, obstaclePrefab, coinPrefab, magnetPrefab, coinExplodePrefab;
    std::shared_ptr<platform::Material> groundMaterial, obstacleMaterial;
    platform::Transform* player = nullptr;

    // Track state.
    int platformCount = 0;

    GameState GetGameState() const { return gameState; }
    void SetGameState(GameState value);
    const LevelData& CurrentLevelData() const { return currentLevelData; }
    void SetCurrentLevelData(const LevelData& d) { currentLevelData = d; }
    float ReviveWaitTime() const { return reviveWaitTime_; }
    void SetReviveWaitTime(float v) { reviveWaitTime_ = v; }
    bool IsRevived() const { return isRevived; }
    void SetIsRevived(bool v) { isRevived = v; }

    // State operations: none of them checks the current state; callers do.
    void PlayingGame();
    void PauseGame();
    void UnPauseGame();
    void Revive();
    void GameOver();
    void SetContinueGame();
    // The picture taken at the death (the share service's screenshot file), or null when there is none.
    std::shared_ptr<platform::Texture> LoadedScrenshot() const;
    void PassLevel();

    void LoadScene(const std::string& sceneName, float delay);
    void StartBackgroundMusic(float delay);
    void StopBackgroundMusic(float delay);
    void ReStart();

    // Track and pools.
    void CreateNextPlatform();
    PlatformController* GetPlatformControl();
    ObstacleController* GetObstacleControl();
    ItemController* GetCoinControl();
    ItemController* GetMagnetControl();
    platform::ParticleSystem* GetCoinExplode();
    ObstacleController* CreateObstacle(platform::Vector3 pos);
    ItemController* CreateCoin(platform::Vector3 pos);
    ItemController* CreateMagnet(platform::Vector3 pos);
    void CreateCoinExplode(platform::Vector3 pos);

    const std::vector<PlatformController*>& PlatformPool() const { return listPlatformControl; }
    const std::vector<ObstacleController*>& ObstaclePool() const { return listObstacleControl; }
    const std::vector<ItemController*>& CoinPool() const { return listCoinControl; }
    const std::vector<ItemController*>& MagnetPool() const { return listMagnetControl; }
    const std::vector<platform::ParticleSystem*>& CoinExplodeList() const { return listCoinExplode; }
    platform::Vector3 NextPlatformPos() const { return nextPlatformPos; }
    float PlatformZSize() const { return platformZSize; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The ball's and the UI's first frames come first: on a restart this one switches to Playing.
    int ExecutionOrder() const override { return 100; }

  private:
    platform::Sequence PlayBackgroundMusic(float delay);
    platform::Sequence PauseBackgroundMusic(float delay);
    platform::Sequence WaitAndReloadScene(float delay);
    platform::Sequence LoadingScene(std::string name, float delay);
    platform::Sequence PlayParticle(platform::ParticleSystem* effect);

    // Level table (game_manager_levels.cpp) and track (game_manager_track.cpp).
    static int StoredLevel(int absentDefault);
    void ChooseLevelData();
    void MeasurePlatform();
    void LayStartPlatforms();
    void MakeCoinExplodes();
    void MakeSpares();
    template <typename T>
    T* TakeFromPool(std::vector<T*>& pool, const platform::Prefab& prefab);
    template <typename T>
    T* TakeFromPool(std::vector<T*>& pool, std::vector<T*>& spares, const platform::Prefab& prefab);

    static GameManager* instance_;

    GameState gameState = GameState::GameOver;
    std::vector<PlatformController*> listPlatformControl;
    std::vector<ObstacleController*> listObstacleControl;
    std::vector<ItemController*> listCoinControl;
    std::vector<ItemController*> listMagnetControl;
    std::vector<platform::ParticleSystem*> listCoinExplode;
    // Inactive copies made with the level, handed to their pool in creation order when it grows, so that
    // play itself creates nothing.
    std::vector<ObstacleController*> spareObstacles;
    std::vector<ItemController*> spareCoins, spareMagnets;
    platform::Vector3 nextPlatformPos{0.0f};
    float platformZSize = 0;
    int spaceCount = 0;
    LevelData currentLevelData;
    float reviveWaitTime_ = 0;
    bool isRevived = false;
};
