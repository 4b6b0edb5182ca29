// The service objects every screen brings along. They survive screen loads: the copies a later screen
// makes remove themselves, so the first ones keep their state for the whole run.
#include "ads/ad_manager.h"
#include "ads/orvane_controller.h"
#include "ads/orvane_manager_int.h"
#include "ads/pellar_ad_controller.h"
#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "platform/ads/stand_in_overlay.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/scene/scene.h"
#include "services/coin_manager.h"
#include "services/daily_reward_manager.h"
#include "services/share_manager.h"
#include "services/sound_manager.h"
#include "ui/character_manager.h"

using namespace platform;

void screens::BuildSoundService() {
    const GameSounds& s = GameAssets::Get().sounds;
    GameObject* o = CreateObject("SoundManager");
    o->AddComponent<AudioSource>();
    auto* sm = o->AddComponent<KestrovGames::SoundManager>();
    sm->background.clip = s.background;
    sm->button.clip = s.button;
    sm->jump.clip = s.jump;
    sm->coin.clip = s.coin;
    sm->magnet.clip = s.magnet;
    sm->obstacle.clip = s.obstacle;
    sm->fall.clip = s.fall;
    sm->passLevel.clip = s.passLevel;
    sm->rewarded.clip = s.rewarded;
    sm->unlock.clip = s.unlock;
    sm->tick.clip = s.tick;
}

void screens::BuildCharacterManager() {
    // The templates hang under the manager, so they survive with it, or go with a copy that removes
    // itself.
    GameObject* o = CreateObject("CharacterManager");
    std::vector<Prefab> templates;
    for (const CharacterLook& look : GameAssets::Get().characters) {
        Prefab p([look] {
            GameObject* c = CreateObject("Character " + look.name);
            auto* info = c->AddComponent<CharacterInfo>();
            info->characterName = look.name;
            info->characterPrice = look.price;
            info->isFree = look.free;
            c->AddComponent<MeshFilter>()->sharedMesh = look.mesh;
            c->AddComponent<MeshRenderer>()->sharedMaterial = look.material;
            return c;
        });
        p.original()->transform().SetParent(&o->transform());
        templates.push_back(std::move(p));
    }
    o->AddComponent<CharacterManager>()->characters = std::move(templates);
}

void screens::BuildServices() {
    CreateObject("CoinManager")->AddComponent<KestrovGames::CoinManager>();
    BuildCharacterManager();
    BuildSoundService();
    const GameAssets& a = GameAssets::Get();

    auto* share = CreateObject("ShareManager")->AddComponent<KestrovGames::ShareManager>();
    share->appUrl = a.share.appUrl;
    share->titterAddress = a.share.tweetAddress;
    share->feedDialogAddress = a.share.feedDialogAddress;
    share->fbAppID = a.share.fbAppID;
    share->pictureUrl = a.share.pictureUrl;

    CreateObject("DailyRewardManager")->AddComponent<KestrovGames::DailyRewardManager>();

    // The ad policy and the adapters it talks to share one object, so they live exactly as long.
    GameObject* adObject = CreateObject("AdManager");
    auto* pellar = adObject->AddComponent<KestrovGames::PellarAdController>();
    pellar->pellarAdID = a.ads.pellarGameId;
    pellar->enableTestMode = a.ads.pellarTestMode;
    pellar->bannerAdPlacementID = a.ads.pellarBannerPlacement;
    pellar->videoAdPlacementID = a.ads.pellarVideoPlacement;
    pellar->rewardedVideoAdPlacementID = a.ads.pellarRewardedPlacement;
    adObject->AddComponent<KestrovGames::OrvaneController>();
    auto* policy = adObject->AddComponent<KestrovGames::AdManager>();
    static_cast<AdPolicySettings&>(*policy) = a.ads;  // the rules only, not the networks' ids

    // What the stand-in networks and share sheet draw over the game.
    StandInOverlay::Create();

    auto* interstitials = CreateObject("OrvaneManagerInt")->AddComponent<OrvaneManagerInt>();
    interstitials->appId = a.ads.orvaneAppId;
    interstitials->fullId = a.ads.orvaneInterstitialId;
}
