#pragma once
// What the game loads once per run and shares across screen reloads: meshes, materials, tuning tables.
#include <memory>
#include <string>

#include "ads/ad_settings.h"
#include "app/character_table.h"
#include "app/game_sounds.h"
#include "game_flow/level_table.h"
#include "platform/ads/ad_networks.h"
#include "platform/scene/scene.h"
#include "services/share_settings.h"

struct GameAssets {
    std::shared_ptr<platform::Mesh> cube, sphere, cylinder, torus;
    std::shared_ptr<platform::Material> ground, obstacle, ball, coin, magnet, endFloor, endWall, trail;
    std::shared_ptr<platform::Material> sea, pillar;  // the scenery's; coloured with the level's sky
    LevelTable levels;
    std::vector<CharacterLook> characters;  // carousel order
    GameSounds sounds;
    AdSettings ads;
    platform::ads::Behaviour adNetworks;
    bool reachable = true;  // the device's network, as set in ads.json (--offline overrides)
    ShareSettings share;

    // Throws LevelTableError (or another std::runtime_error naming the file) on bad data.
    static void Load(const std::string& assetDir);
    static const GameAssets& Get();
    static bool Loaded();
    // The folder the game's data files live in.
    static std::string DefaultAssetDir();
};
