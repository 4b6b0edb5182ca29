// The gameplay screen: controller, ball, camera, track templates, finishing platform, recycler and
// the interface.
#include <algorithm>
#include <cmath>

#include "app/game_assets.h"
#include "app/screens/finish_look.h"
#include "app/screens/scene_look.h"
#include "app/screens/screens.h"
#include "app/screens/track_shape.h"
#include "app/screens/track_wake.h"
#include "app/screens/ui_kit.h"
#include "game_flow/end_platform_controller.h"
#include "game_flow/game_manager.h"
#include "game_flow/layers.h"
#include "game_flow/object_reseter.h"
#include "game_flow/platform_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "player/camera_controller.h"
#include "player/item_controller.h"
#include "player/mobile_input_swipe.h"
#include "player/obstacle_controller.h"
#include "player/player_controller.h"
#include "services/sound_manager.h"
#include "ui/back_key.h"
#include "ui/ui_manager.h"

using namespace platform;

namespace {

using track_shape::kBallRadius;
using track_shape::kCellHeight;
using track_shape::kCellWidth;
using track_shape::kTileDepth;
// The camera's place from the ball at 9:16, and its downward angle (the drags the ball reads are measured
// through the camera, so the angle is also part of how a swipe feels).
const Vector3 kCameraFromBall{0.0f, 5.2f, -8.0f};
constexpr float kCameraPitch = 22.0f;

// The least sideways drag that changes lane, as a fraction of the screen's width: a deliberate swipe of
// about 8 % of the width changes lane, while the natural drift of a vertical swipe (up to about a fifth
// of its length) still jumps.
constexpr float kLaneChangeWidth = 0.077f;
// How far above its foot the finishing wall stops the ball. Air jumps can follow one another, so no
// height is out of reach: this is far beyond what a whole level of them could climb.
constexpr float kWallReach = 100000.0f;

GameObject* Visual(const std::string& name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                   const std::shared_ptr<Material>& material, Vector3 localPos, Vector3 localScale) {
    GameObject* o = CreateObject(name, parent);
    o->layer = parent ? parent->gameObject().layer : 0;
    o->transform().SetLocalPosition(localPos);
    o->transform().SetLocalScale(localScale);
    o->AddComponent<MeshFilter>()->sharedMesh = mesh;
    o->AddComponent<MeshRenderer>()->sharedMaterial = material;
    return o;
}

GameObject* MakeTile() {
    const GameAssets& a = GameAssets::Get();
    GameObject* root = CreateObject("Platform");
    auto* tile = root->AddComponent<PlatformController>();
    // The first child is a ground cell: its depth is the tile's depth.
    for (float x : track_shape::kLaneXs) {
        GameObject* cell = Visual("Ground", &root->transform(), a.cube, a.ground,
                                  {x, -kCellHeight * 0.5f, 0.0f}, {kCellWidth, kCellHeight, kTileDepth});
        cell->layer = layers::Ground;
        // The cells look apart but the ground is whole: the ball's single ray must not find a crack
        // between lanes halfway through a lane change.
        cell->AddComponent<BoxCollider>()->size = {2.0f / kCellWidth, 1.0f, 1.0f};
        tile->grounds.push_back(cell->GetComponent<MeshRenderer>());
    }
    // Two markers at the front edge: the tile goes only once the ball is past all of it.
    for (float x : {-2.0f, 2.0f}) {
        GameObject* marker = CreateObject("Marker", &root->transform());
        marker->tag = "Respawn";
        marker->layer = layers::Marker;
        marker->transform().SetLocalPosition({x, -kCellHeight * 0.5f, kTileDepth * 0.5f - 0.2f});
        auto* box = marker->AddComponent<BoxCollider>();
        box->size = Vector3(0.4f);
        box->isTrigger = true;
    }
    return root;
}

GameObject* MakeObstacle() {
    const GameAssets& a = GameAssets::Get();
    GameObject* root = CreateObject("Obstacle");
    root->tag = "Finish";
    root->layer = layers::Obstacle;
    root->AddComponent<ObstacleController>();
    // Stands on the cell's top face: the spot is the cell's centre.
    const Vector3 size(1.6f, 1.2f, 1.0f);
    const Vector3 centre(0.0f, kCellHeight * 0.5f + size.y * 0.5f, 0.0f);
    auto* box = root->AddComponent<BoxCollider>();
    box->center = centre;
    box->size = size;
    Visual("Block", &root->transform(), a.cube, a.obstacle, centre, size);
    return root;
}

GameObject* MakeItem(ItemType type) {
    const GameAssets& a = GameAssets::Get();
    GameObject* root = CreateObject(type == ItemType::COIN ? "Coin" : "Magnet");
    root->layer = layers::Item;
    root->AddComponent<ItemController>()->itemType = type;
    // Floats at the ball's centre height above the cell.
    const Vector3 centre(0.0f, 0.55f, 0.0f);
    auto* trigger = root->AddComponent<SphereCollider>();
    trigger->center = centre;
    trigger->radius = 0.45f;
    trigger->isTrigger = true;
    if (type == ItemType::COIN)
        Visual("Mesh", &root->transform(), a.cylinder, a.coin, centre, {0.6f, 0.08f, 0.6f})
            ->transform()
            .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    else
        Visual("Mesh", &root->transform(), a.torus, a.magnet, centre, {0.8f, 0.8f, 0.8f});
    return root;
}

GameObject* MakeCoinBurst() {
    GameObject* root = CreateObject("CoinExplode");
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->startLifetime = 0.5f;
    ps->startSpeed = 4.0f;
    ps->startSize = 0.15f;
    ps->burstCount = 12;
    ps->startColor = GameAssets::Get().coin->color;
    ps->playOnAwake = true;
    return root;
}

void SetLayerCollisions() {
    // The recycler meets only the tiles' markers and the loose track objects.
    for (int layer = 0; layer < 32; ++layer) {
        bool sweep = layer == layers::Marker || layer == layers::Obstacle || layer == layers::Item;
        Physics::SetLayerCollision(layers::Recycler, layer, sweep);
        if (layer != layers::Recycler) Physics::SetLayerCollision(layers::Marker, layer, false);
        // Coins and magnets meet only the ball and the recycler.
        if (layer != layers::Player && layer != layers::Recycler)
            Physics::SetLayerCollision(layers::Item, layer, false);
    }
}

struct Ball {
    GameObject* ball;
    GameObject* model;
    PlayerController* pc;
};

Ball MakeBall(const GameAssets& a) {
    GameObject* ball = CreateObject("Player");
    ball->tag = "Player";
    ball->layer = layers::Player;
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->radius = kBallRadius;
    auto* rigid = ball->AddComponent<Rigidbody>();
    auto* pc = ball->AddComponent<PlayerController>();
    // The ball is drawn where it is: its picture about its centre, which rests a radius above the ground.
    GameObject* model = Visual("Model", &ball->transform(), a.sphere, a.ball, Vector3(0.0f), Vector3(1.0f));

    GameObject* magnetFx =
        Visual("Magnet", &ball->transform(), a.torus, a.magnet, Vector3(0.0f), Vector3(1.6f));
    magnetFx->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    GameObject* trail = CreateObject("Trail", &ball->transform());
    auto* streak = trail->AddComponent<TrailRenderer>();
    // A glowing ribbon along the path of the ball's centre, starting at its outline: never over its face.
    streak->clearRadius = kBallRadius * 1.04f;
    streak->width = 0.7f;
    streak->time = 0.3f;
    streak->color = a.trail->color;
    GameObject* explode = CreateObject("Explode", &ball->transform());
    auto* burst = explode->AddComponent<ParticleSystem>();
    burst->startLifetime = 1.0f;
    burst->startSpeed = 5.0f;
    burst->startSize = 0.3f;
    burst->burstCount = 24;
    burst->startColor = a.ball->color;
    burst->playOnAwake = false;
    pc->magnet = magnetFx;
    pc->trail = trail;
    pc->playerExplode = burst;
    pc->rigid = rigid;
    pc->meshRender = model->GetComponent<MeshRenderer>();
    pc->meshFilter = model->GetComponent<MeshFilter>();
    pc->sphereCollider = sphere;
    return {ball, model, pc};
}

// Returns how far back the camera stands from its place at 9:16.
float MakeCamera(PlayerController* pc, GameObject*& cam) {
    // The camera, behind and above the ball, looking down the track: the ball sits in the lower third of
    // a portrait screen and the track ahead fills the picture up to the horizon. On a screen narrower than
    // 9:16 it stands further back along the same line of sight, so the ball keeps its place on the screen
    // and the three lanes still fit across it.
    cam = CreateObject("Main Camera");
    const float aspect =
        static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    const float stepBack = std::max(1.0f, (9.0f / 16.0f) / std::max(aspect, 0.1f));
    const Vector3 eye = kCameraFromBall * stepBack;  // from the ball's centre, where the ball starts
    cam->transform().SetPosition(eye);
    cam->transform().SetEulerAngles({kCameraPitch, 0.0f, 0.0f});
    cam->AddComponent<Camera>();
    pc->cameraControl = cam->AddComponent<CameraController>();
    // The ball measures drags in world units at depth 10. Their vertical scale is a fixed share of the
    // screen's height (the default jump threshold is about 1 % of it at every size), but the horizontal
    // one follows the screen's shape.
    auto* camera = cam->GetComponent<Camera>();
    const float across = kLaneChangeWidth * static_cast<float>(Screen::width());
    pc->thresholdX = std::abs(camera->ScreenToWorldPoint({across, 0.0f, 10.0f}).x -
                              camera->ScreenToWorldPoint({0.0f, 0.0f, 10.0f}).x);
    return stepBack;
}

EndPlatformController* MakeEndPlatform(const GameAssets& a, TextMesh*& text) {
    // The finishing platform: a long floor so the ball rolls on while the screen fades, and the wall.
    GameObject* end = CreateObject("EndPlatform");
    auto* endControl = end->AddComponent<EndPlatformController>();
    GameObject* floor =
        Visual("Floor", &end->transform(), a.cube, a.endFloor,
               {0.0f, -kCellHeight * 0.5f, -kTileDepth * 0.5f + 20.0f}, {6.0f, kCellHeight, 40.0f});
    floor->layer = layers::Ground;
    floor->AddComponent<BoxCollider>();
    GameObject* wall =
        Visual("EndWall", &end->transform(), a.cube, a.endWall, {0.0f, 1.5f, 4.0f}, {6.0f, 3.5f, 0.5f});
    wall->tag = "EndWall";
    wall->layer = layers::EndPlatform;
    // Seen at its own height, it stops the ball from its foot up to any height a jump reaches.
    auto* wallBox = wall->AddComponent<BoxCollider>();
    const float wallHeight = wall->transform().localScale().y;
    wallBox->size = {1.0f, kWallReach / wallHeight, 1.0f};
    wallBox->center = {0.0f, (wallBox->size.y - 1.0f) * 0.5f, 0.0f};
    GameObject* caption = CreateObject("Caption", &end->transform());
    caption->transform().SetLocalPosition({0.0f, 4.5f, 4.0f});
    text = caption->AddComponent<TextMesh>();
    text->characterSize = 1.2f;
    text->color = {0.25f, 0.31f, 0.46f, 1};
    // Drawn by the interface, centred on the screen in its own typeface, when the level is passed.
    text->SetEnabled(false);
    endControl->nextLevelText = text;
    return endControl;
}

ObjectReseter* MakeRecycler(GameObject* ball) {
    // The recycler rides behind the ball, clear of it.
    GameObject* reseter = CreateObject("ObjectReseter");
    reseter->layer = layers::Recycler;
    auto* sweep = reseter->AddComponent<BoxCollider>();
    sweep->size = {20.0f, 40.0f, 6.0f};
    sweep->isTrigger = true;
    auto* recycler = reseter->AddComponent<ObjectReseter>();
    auto* follow = reseter->AddComponent<FollowBehind>();
    follow->target = &ball->transform();
    follow->zOffset = -6.5f;  // spans 3.5 to 9.5 units behind the ball's centre
    reseter->transform().SetPosition({0.0f, 0.0f, -6.5f});
    return recycler;
}

void MakeWake(ObjectReseter* recycler, GameObject* cam) {
    // What the recycler takes away stays drawn until the camera no longer sees it.
    auto* wake = CreateObject("TrackWake")->AddComponent<TrackWake>();
    wake->camera = cam->GetComponent<Camera>();
    wake->MakePictures();
    recycler->tookAway.Subscribe(wake, [wake](GameObject& piece) { wake->Keep(piece); });
}

GameObject* MakeGameManager(const GameAssets& a, GameObject* ball, EndPlatformController* endControl) {
    // The controller and its templates.
    GameObject* gmObject = CreateObject("GameManager");
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->savedLevels = a.levels.savedLevels;
    gm->levelsData = a.levels.levels;
    gm->endPlatformControl = endControl;
    gm->platformPrefab = Prefab(MakeTile);
    gm->obstaclePrefab = Prefab(MakeObstacle);
    gm->coinPrefab = Prefab([] { return MakeItem(ItemType::COIN); });
    gm->magnetPrefab = Prefab([] { return MakeItem(ItemType::MAGNET); });
    gm->coinExplodePrefab = Prefab(MakeCoinBurst);
    gm->groundMaterial = a.ground;
    gm->obstacleMaterial = a.obstacle;
    gm->player = &ball->transform();
    return gmObject;
}

void MakeScenery(const GameAssets& a, GameObject* model, GameObject* cam, float stepBack) {
    // Sky, fog and the ball's shadow follow the level's colours and the ball; the sea and the pillars
    // follow the camera.
    SceneLook::Build(a.ground.get(), model, &cam->transform(), stepBack, a.sea, a.pillar);
}

void AddBackKey(GameObject* gmObject) {
    // The back key asks before quitting the app or giving up the attempt, worded for the state it is
    // pressed in; the game stands still while it asks.
    auto* back = gmObject->AddComponent<QuitGameEscap>();
    screens::Dialog d = screens::BuildQuitDialog("Leave this run?", "", "LEAVE", "KEEP PLAYING");
    back->QuitDilog = d.root;
    back->titleTxt = d.title;
    back->messageTxt = d.message;
    back->yesTxt = d.yesCaption;
    d.yes->onClick.Subscribe(back, [back] { back->YesQuit(); });
    d.no->onClick.Subscribe(back, [back] { back->NoQuit(); });
}

void AddRestart(GameObject* gmObject, UIManager* ui) {
    // While paused, the level can be started over from the pause screen.
    if (ui && ui->unPauseBtn) {
        auto* restart = gmObject->AddComponent<ReStartGame>();
        auto* paused = ui->unPauseBtn->GetComponent<RectTransform>();
        Button* reload = ui_kit::MakeButton(
            paused, "reload", {0.5f, 0.5f}, {0.0f, -300.0f}, {460.0f, 150.0f}, ui_kit::kSoft, Icon::Restart,
            [restart] {
                if (UIManager* u = UIManager::Instance()) u->PlayButtonSound();
                restart->Reload();
            },
            "Start over");
        (void)reload;
    }
}

}  // namespace

void screens::BuildGameplay() {
    const GameAssets& a = GameAssets::Get();
    BuildServices();
    SetLayerCollisions();
    const Ball b = MakeBall(a);
    GameObject* cam = nullptr;
    const float stepBack = MakeCamera(b.pc, cam);

    CreateObject("SwipeInput")->AddComponent<MobileInputSwipe>();

    TextMesh* text = nullptr;
    EndPlatformController* endControl = MakeEndPlatform(a, text);
    ObjectReseter* recycler = MakeRecycler(b.ball);
    GameObject* gmObject = MakeGameManager(a, b.ball, endControl);
    MakeScenery(a, b.model, cam, stepBack);
    MakeWake(recycler, cam);

    BuildGameplayAds();
    UIManager* ui = BuildGameplayUI();
    if (ui) BuildLevelFinish(ui->gameObject().GetComponent<RectTransform>(), text);

    AddBackKey(gmObject);
    AddRestart(gmObject, ui);
}
