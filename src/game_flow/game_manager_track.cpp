// Laying the track ahead of the ball, and the object pools it draws from.
#include <type_traits>

#include "game_flow/end_platform_controller.h"
#include "game_flow/game_manager.h"
#include "game_flow/platform_controller.h"
#include "platform/core/random.h"
#include "platform/device/debug.h"
#include "player/item_controller.h"
#include "player/obstacle_controller.h"
#include "player/player_controller.h"

using namespace platform;

// The tile length is the z size of the mesh on the prefab's first child, and it is the step from
// one tile to the next. It stays 0 without a prefab, child or mesh. LayStartPlatforms steps by it,
// so this has to run first.
void GameManager::MeasurePlatform() {
    platformZSize = 0;
    GameObject* original = platformPrefab.original();
    if (!original || original->transform().childCount() == 0) return;
    auto* mesh = original->transform().GetChild(0)->gameObject().GetComponent<MeshRenderer>();
    if (mesh) platformZSize = mesh->bounds().size.z;
}

// The track starts half the ball's height below the player's position. The count drawn by
// ChooseLevelData must be set by now: with 20 tiles, the 3 empty ones leave 17 and the 6 after
// them leave 11 for later calls.
void GameManager::LayStartPlatforms() {
    auto* ball = PlayerController::Instance();
    Vector3 ballPos = player ? player->position() : Vector3(0.0f);
    float ballHeight = ball ? ball->GetSize().y : 0.0f;
    nextPlatformPos = ballPos - Vector3(0.0f, ballHeight * 0.5f, 0.0f);
    for (int i = 0; i < emptyPlatformNumber; ++i) {
        PlatformController* tile = GetPlatformControl();
        tile->gameObject().SetActive(true);
        tile->transform().SetPosition(nextPlatformPos);
        // Zero chances for obstacles, coins and magnets keep the start tiles bare.
        tile->HandlePlatform(0, 0, 0, 1);
        nextPlatformPos = tile->transform().position() + Vector3(0.0f, 0.0f, platformZSize);
        // Start tiles count towards the level's length without a check for zero. With no matching
        // row and a count of 0, three of them leave -3, which CreateNextPlatform treats as used
        // up.
        --platformCount;
        ++spaceCount;
    }
    for (int i = 0; i < firstPlatformNumber; ++i) CreateNextPlatform();
}

void GameManager::CreateNextPlatform() {
    if (platformCount <= 0) return;
    --platformCount;
    PlatformController* tile = GetPlatformControl();
    tile->gameObject().SetActive(true);
    tile->transform().SetPosition(nextPlatformPos);
    const LevelData& d = currentLevelData;
    // Drawn for every tile, also when a gap is not allowed yet.
    float gapDraw = Random::value();
    // A gap resets the count to 0, so at least two tiles follow without one: after a gap at tile
    // 5, tiles 6 and 7 have none and tile 8 is the first that may.
    if (gapDraw <= d.PlatformSpaceData.SpacingPlatformFrequency && spaceCount >= 2) {
        float gap = Random::Range(d.PlatformSpaceData.MinPlatformSpace, d.PlatformSpaceData.MaxPlatformSpace);
        tile->transform().Translate({0.0f, 0.0f, gap});
        spaceCount = 0;  // a tile right after a gap stays bare
    } else {
        float zScale = Random::Range(d.ObstacleData.MinObstacleZScale, d.ObstacleData.MaxObstacleZScale);
        tile->HandlePlatform(d.ObstacleData.ObstacleFrequency, d.CoinFrequency, d.MagnetFrequency, zScale);
        ++spaceCount;
    }
    // Read back from the tile, so that a gap also shifts what follows: a tile 10 long, due at z 40
    // with a gap of 3, lies at 43 and the next is due at 53.
    nextPlatformPos = tile->transform().position() + Vector3(0.0f, 0.0f, platformZSize);
    // Met by the call that lays the last tile, since later calls return at the top. The finishing
    // platform takes the place the next tile would have had.
    if (platformCount == 0) {
        Debug::Log("0");
        if (endPlatformControl) {
            endPlatformControl->transform().SetPosition(nextPlatformPos);
            endPlatformControl->gameObject().SetActive(true);
            // MaxLevel is one below INT32_MAX, so this sum still fits at the highest level.
            endPlatformControl->SetNextLevelText(CurrentLevel + 1);
        }
    }
}

// An inactive object counts as free, so the caller must activate what it gets before taking again,
// or the same entry is handed out twice.
template <typename T>
T* GameManager::TakeFromPool(std::vector<T*>& pool, const Prefab& prefab) {
    // Earliest-created free entry first.
    for (T* entry : pool)
        if (!entry->gameObject().activeSelf()) return entry;
    GameObject* copy = prefab.Instantiate(Vector3(0.0f));
    T* component = copy->GetComponent<T>();
    copy->SetActive(false);
    pool.push_back(component);
    return component;
}

// Tries a free pool entry, then the oldest spare, and creates a copy only when both run out. A
// spare joins the pool here and stays in it.
template <typename T>
T* GameManager::TakeFromPool(std::vector<T*>& pool, std::vector<T*>& spares, const Prefab& prefab) {
    for (T* entry : pool)
        if (!entry->gameObject().activeSelf()) return entry;
    if (spares.empty()) return TakeFromPool(pool, prefab);
    T* component = spares.front();
    spares.erase(spares.begin());
    pool.push_back(component);
    return component;
}

PlatformController* GameManager::GetPlatformControl() {
    return TakeFromPool(listPlatformControl, platformPrefab);
}
ObstacleController* GameManager::GetObstacleControl() {
    return TakeFromPool(listObstacleControl, spareObstacles, obstaclePrefab);
}
ItemController* GameManager::GetCoinControl() {
    return TakeFromPool(listCoinControl, spareCoins, coinPrefab);
}
ItemController* GameManager::GetMagnetControl() {
    return TakeFromPool(listMagnetControl, spareMagnets, magnetPrefab);
}

// With 3 empty and 6 first tiles, 11 tiles' worth is the limit; at 12 cells each that makes 132,
// less the objects already pooled. It reads the chosen row's frequencies, so the row must be
// picked before.
void GameManager::MakeSpares() {
    // The most the track can hold at once: every cell of every laid tile taken, with a tile's worth to
    // spare for what the recycler has not reached yet. Kinds the level never places get none.
    GameObject* original = platformPrefab.original();
    auto* tile = original ? original->GetComponent<PlatformController>() : nullptr;
    const int cells = tile ? static_cast<int>(tile->grounds.size()) : 0;
    const int most = (emptyPlatformNumber + firstPlatformNumber + 2) * cells;
    const LevelData& d = currentLevelData;
    auto make = [&](auto& spares, auto& pool, const Prefab& prefab, float frequency) {
        using T = std::remove_pointer_t<typename std::decay_t<decltype(spares)>::value_type>;
        if (!prefab || !(frequency > 0)) return;
        const int wanted = most - static_cast<int>(pool.size());
        for (int i = 0; i < wanted; ++i) {
            GameObject* copy = prefab.Instantiate(Vector3(0.0f));
            if (!copy) return;
            copy->SetActive(false);
            spares.push_back(copy->GetComponent<T>());
        }
        // Room for all spares is reserved now, so moving them into the pool later does not
        // reallocate it.
        pool.reserve(pool.size() + spares.size());
    };
    make(spareObstacles, listObstacleControl, obstaclePrefab, d.ObstacleData.ObstacleFrequency);
    make(spareCoins, listCoinControl, coinPrefab, d.CoinFrequency);
    make(spareMagnets, listMagnetControl, magnetPrefab, d.MagnetFrequency);
}

ParticleSystem* GameManager::GetCoinExplode() {
    return TakeFromPool(listCoinExplode, coinExplodePrefab);
}

void GameManager::MakeCoinExplodes() {
    // Made with the level, so the first coins collected create nothing in the middle of play.
    if (!coinExplodePrefab) return;
    // Counts the bursts already pooled, so a repeated call only tops the pool up.
    while (static_cast<int>(listCoinExplode.size()) < coinExplodeNumber) {
        GameObject* copy = coinExplodePrefab.Instantiate(Vector3(0.0f));
        if (!copy) return;
        copy->SetActive(false);
        listCoinExplode.push_back(copy->GetComponent<ParticleSystem>());
    }
}

// Like the coin and magnet versions below, it moves the object before activating it, so it is not
// active at the place of its last use.
ObstacleController* GameManager::CreateObstacle(Vector3 pos) {
    ObstacleController* o = GetObstacleControl();
    o->transform().SetPosition(pos);
    o->gameObject().SetActive(true);
    return o;
}

ItemController* GameManager::CreateCoin(Vector3 pos) {
    ItemController* c = GetCoinControl();
    c->transform().SetPosition(pos);
    c->gameObject().SetActive(true);
    return c;
}

ItemController* GameManager::CreateMagnet(Vector3 pos) {
    ItemController* m = GetMagnetControl();
    m->transform().SetPosition(pos);
    m->gameObject().SetActive(true);
    return m;
}

void GameManager::CreateCoinExplode(Vector3 pos) {
    ParticleSystem* effect = GetCoinExplode();
    // Must come before activation, or the burst would start at its previous position.
    effect->transform().SetPosition(pos);
    effect->gameObject().SetActive(true);  // the burst plays on activation
    StartSequence(PlayParticle(effect));
}
