#include "app/game_assets.h"

#include "app/service_settings.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace platform;

namespace {
std::unique_ptr<GameAssets> gAssets;
}

void GameAssets::Load(const std::string& assetDir) {
    auto a = std::make_unique<GameAssets>();
    a->levels = LoadLevelTable((std::filesystem::path(assetDir) / "levels.json").string());
    AdsFile ads = LoadAdsSettings((std::filesystem::path(assetDir) / "ads.json").string());
    a->ads = std::move(ads.game);
    a->adNetworks = ads.networks;
    a->reachable = ads.reachable;
    a->share = LoadShareSettings((std::filesystem::path(assetDir) / "share.json").string());
    a->cube = Mesh::Cube();
    a->sphere = Mesh::Sphere();
    a->cylinder = Mesh::Cylinder();
    a->torus = Mesh::Torus();
    // Ground and obstacle colours are set per level from the table.
    a->ground = std::make_shared<Material>("Ground", Color{0.5f, 0.5f, 0.5f, 1});
    a->obstacle = std::make_shared<Material>("Obstacle", Color{0.8f, 0.2f, 0.2f, 1});
    a->ball = std::make_shared<Material>("Ball", Color{0.95f, 0.95f, 0.98f, 1});
    a->coin = std::make_shared<Material>("Coin", Color{1.0f, 0.82f, 0.1f, 1});
    a->magnet = std::make_shared<Material>("Magnet", Color{0.9f, 0.1f, 0.25f, 1});
    a->endFloor = std::make_shared<Material>("EndFloor", Color{0.92f, 0.92f, 0.92f, 1});
    a->endWall = std::make_shared<Material>("EndWall", Color{0.2f, 0.85f, 0.45f, 1});
    a->trail = std::make_shared<Material>("Trail", Color{0.6f, 0.85f, 1.0f, 0.6f});
    a->trail->unlit = true;
    a->sounds = GameSounds::Make();
    gAssets = std::move(a);
}

const GameAssets& GameAssets::Get() {
    if (!gAssets) throw std::logic_error("game assets used before they were loaded");
    return *gAssets;
}

bool GameAssets::Loaded() {
    return gAssets != nullptr;
}

std::string GameAssets::DefaultAssetDir() {
    if (const char* env = std::getenv("TUMBLERON_ASSETS"); env && *env) return env;
    return TUMBLERON_ASSET_DIR;
}
