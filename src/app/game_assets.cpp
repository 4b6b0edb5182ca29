#include "app/game_assets.h"

#include "app/service_settings.h"
#include "platform/core/process_reset.h"
#include "platform/device/install_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

using namespace platform;

namespace {
std::unique_ptr<GameAssets> gAssets;

// The shared materials' colours as loaded: each level recolours some of them, and a fresh process
// state has them back.
std::vector<std::pair<Material*, Color>> gLoadedColors;
void RestoreLoadedColors() {
    for (auto& [material, color] : gLoadedColors) material->color = color;
}
const ProcessReset kReset(ResetScope::Game, "game assets", &RestoreLoadedColors);
}  // namespace

void GameAssets::Load(const std::string& assetDir) {
    auto a = std::make_unique<GameAssets>();
    a->levels = LoadLevelTable((std::filesystem::path(assetDir) / "levels.json").string());
    AdsFile ads = LoadAdsSettings((std::filesystem::path(assetDir) / "ads.json").string());
    a->ads = std::move(ads.game);
    a->adNetworks = ads.networks;
    a->reachable = ads.reachable;
    a->share = LoadShareSettings((std::filesystem::path(assetDir) / "share.json").string());
    a->characters = LoadCharacterTable((std::filesystem::path(assetDir) / "characters.json").string());
    a->cube = Mesh::Cube();
    a->sphere = Mesh::Sphere(24, 40);  // smooth at full-HD sizes too
    a->cylinder = Mesh::Cylinder();
    a->torus = Mesh::Torus();
    // Ground and obstacle colours are set per level from the table.
    a->ground = std::make_shared<Material>("Ground", Color{0.5f, 0.5f, 0.5f, 1});
    a->obstacle = std::make_shared<Material>("Obstacle", Color{0.8f, 0.2f, 0.2f, 1});
    // What the player steers is the most saturated thing on screen; what rewards is warm; the rest calm.
    a->ball = std::make_shared<Material>("Ball", Color{0.10f, 0.46f, 1.0f, 1});
    a->ball->rim = 0.55f;
    a->ball->glow = 0.15f;
    a->coin = std::make_shared<Material>("Coin", Color{1.0f, 0.80f, 0.18f, 1});
    a->coin->rim = 0.6f;
    a->coin->glow = 0.45f;
    a->magnet = std::make_shared<Material>("Magnet", Color{0.98f, 0.2f, 0.55f, 1});
    a->magnet->rim = 0.4f;
    a->endFloor = std::make_shared<Material>("EndFloor", Color{0.93f, 0.91f, 0.86f, 1});
    a->endWall = std::make_shared<Material>("EndWall", Color{0.30f, 0.80f, 0.52f, 1});
    a->trail = std::make_shared<Material>("Trail", Color{0.80f, 0.92f, 1.0f, 0.4f});
    a->trail->unlit = true;
    a->sea = std::make_shared<Material>("Sea", Color{0.1f, 0.3f, 0.5f, 1});
    a->pillar = std::make_shared<Material>("Pillar", Color{0.3f, 0.5f, 0.7f, 1});
    a->pillar->bevel = 0.12f;
    for (auto* block : {a->ground.get(), a->obstacle.get(), a->endFloor.get(), a->endWall.get()})
        block->bevel = 0.07f;
    a->sounds = GameSounds::Make();
    gLoadedColors.clear();
    for (Material* m : {a->ground.get(), a->obstacle.get(), a->ball.get(), a->coin.get(), a->magnet.get(),
                        a->endFloor.get(), a->endWall.get(), a->trail.get()})
        gLoadedColors.push_back({m, m->color});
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
    // An installed game's data sits beside its binary's folder; a build tree's is the source's.
    if (const auto installed = platform::InstalledDataDir(); !installed.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(installed / "assets", ec)) return (installed / "assets").string();
    }
    return TUMBLERON_ASSET_DIR;
}
