// The splash screen: the player's ball rolling down the track under the first levels' sky, the game's
// name above it, the big countdown, then the start button low in the thumb's reach. The back key asks
// whether to quit the app.
#include "ui/splash_screen.h"

#include <algorithm>
#include <memory>

#include "app/game_assets.h"
#include "app/screens/scene_look.h"
#include "app/screens/screens.h"
#include "app/screens/splash_look.h"
#include "app/screens/track_shape.h"
#include "app/screens/ui_kit.h"
#include "platform/scene/scene.h"
#include "ui/back_key.h"

using namespace platform;
using namespace ui_kit;

namespace {
using namespace track_shape;

// The camera's place behind the ball at 9:16 and its downward angle: those of play, so the picture is the
// game's own.
const Vector3 kViewFromBall{0.0f, 5.2f, -8.0f};
constexpr float kViewPitch = 22.0f;
constexpr int kTiles = 12;  // enough to reach into the fog ahead at every screen shape

Transform* Block(const char* name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                 const std::shared_ptr<Material>& material, Vector3 position, Vector3 scale) {
    GameObject* o = CreateObject(name, parent);
    o->transform().SetLocalPosition(position);
    o->transform().SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->sharedMesh = mesh;
    o->AddComponent<MeshRenderer>()->sharedMaterial = material;
    return &o->transform();
}

// A material of the splash's own, so nothing the gameplay screen colours per level is touched here.
std::shared_ptr<Material> Own(const std::shared_ptr<Material>& from, const Color* color = nullptr) {
    auto m = std::make_shared<Material>(*from);
    if (color) m->color = *color;
    return m;
}

void BuildScene() {
    const GameAssets& a = GameAssets::Get();
    // The first level's first colours, as a first game starts.
    Color groundColor = a.ground->color, obstacleColor = a.obstacle->color;
    if (!a.levels.levels.empty()) {
        const LevelData& first = a.levels.levels.front();
        if (first.GroundColors && !first.GroundColors->empty()) groundColor = first.GroundColors->front();
        if (first.ObstacleColors && !first.ObstacleColors->empty())
            obstacleColor = first.ObstacleColors->front();
    }
    auto ground = Own(a.ground, &groundColor), obstacle = Own(a.obstacle, &obstacleColor);

    // Made first, so the ball and the camera have moved on before the sky and the sea are laid round them.
    auto* look = CreateObject("SplashLook")->AddComponent<SplashLook>();

    GameObject* ball = CreateObject("Ball");
    GameObject* model = CreateObject("Model", &ball->transform());
    model->AddComponent<MeshFilter>()->sharedMesh = a.sphere;
    model->AddComponent<MeshRenderer>()->sharedMaterial = a.ball;
    GameObject* trail = CreateObject("Trail", &ball->transform());
    auto* streak = trail->AddComponent<TrailRenderer>();
    // As in play: a streak on the ground from the back of the ball.
    streak->offset = {0.0f, 0.02f - kBallRadius, -0.45f};
    streak->width = 0.6f;
    streak->time = 0.3f;
    streak->color = a.trail->color;

    const float aspect =
        static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    const float stepBack = std::max(1.0f, (9.0f / 16.0f) / std::max(aspect, 0.1f));
    GameObject* cam = CreateObject("Main Camera");
    cam->transform().SetPosition(kViewFromBall * stepBack);
    cam->transform().SetEulerAngles({kViewPitch, 0.0f, 0.0f});
    auto* camera = cam->AddComponent<Camera>();

    look->ball = &ball->transform();
    look->model = &model->transform();
    look->view = &cam->transform();
    look->tileDepth = kTileDepth;
    look->viewFromBall = kViewFromBall * stepBack;
    // The tiles from just behind the ball; a block in a side lane now and then, and coins in the other.
    for (int i = 0; i < kTiles; ++i) {
        GameObject* tile = CreateObject("Tile");
        tile->transform().SetPosition({0.0f, -kBallRadius, static_cast<float>(i - 1) * kTileDepth});
        for (float x : kLaneXs)
            Block("Ground", &tile->transform(), a.cube, ground, {x, -kCellHeight * 0.5f, 0.0f},
                  {kCellWidth, kCellHeight, kTileDepth});
        const float side = (i / 4) % 2 == 0 ? 1.0f : -1.0f;
        if (i % 4 == 3)
            Block("Block", &tile->transform(), a.cube, obstacle, {2.0f * side, 0.6f, 0.0f},
                  {1.6f, 1.2f, 0.6f});
        if (i % 4 == 1)
            for (float z : {-2.0f, 0.0f, 2.0f}) {
                Transform* coin = &CreateObject("Coin", &tile->transform())->transform();
                coin->SetLocalPosition({-2.0f * side, kBallRadius + 0.05f, z});
                // Each a little further round than the one before, as coins laid one by one are.
                coin->SetLocalEulerAngles({0.0f, 40.0f * static_cast<float>(look->coins.size()), 0.0f});
                Block("Mesh", coin, a.cylinder, a.coin, Vector3(0.0f), {0.6f, 0.08f, 0.6f})
                    ->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
                look->coins.push_back(coin);
            }
        look->tiles.push_back(&tile->transform());
    }

    SceneLook* scene =
        SceneLook::Build(ground.get(), model, &cam->transform(), stepBack, Own(a.sea), Own(a.pillar));
    for (Transform* p : scene->pillars) look->scenery.push_back(p);
    // The first frame, drawn before the scene's shaders are ready, is the sky's colour at the horizon.
    camera->backgroundColor = SceneLook::SkyFor(groundColor).horizon;
}
}  // namespace

void screens::BuildSplash() {
    BuildServices();
    BuildScene();

    RectTransform* canvas = MakeCanvas("Canvas");
    // The scene steps back a little behind the texts.
    RectTransform* backdrop = Panel("Backdrop", canvas);
    Shape(backdrop, {0.06f, 0.07f, 0.16f, 0.22f}, 0.0f)->raycastTarget = false;

    // The game's name in the sky, over the far end of the track.
    RectTransform* title = Element("Title", canvas);
    title->Place({0.5f, 0.86f}, {0.0f, 0.0f}, {980.0f, 300.0f});
    OnScene(
        LabelIn(title, "Name", "TUMBLERON", 170.0f, kWhite, {0.0f, 30.0f}, {980.0f, 200.0f}, "gameNameTxt"));
    Text* hint = OnScene(LabelIn(title, "Hint", "swipe to roll, flick up to jump", 48.0f, kWhite,
                                 {0.0f, -90.0f}, {980.0f, 80.0f}, "hintTxt"));
    hint->bold = false;

    auto* splash = canvas->gameObject().AddComponent<SplashScreen>();
    RectTransform* count = Element("CountDown", canvas, "CountDown");
    count->Place({0.5f, 0.56f}, {0.0f, 0.0f}, {600.0f, 460.0f});
    auto* digits = OnScene(count->gameObject().AddComponent<Text>());
    digits->fontSize = 380.0f;
    digits->color = kGold;
    PopInOnShow(count);
    count->gameObject().SetActive(false);
    splash->CountDown = digits;

    splash->StartBtn = MakeButton(
        canvas, "StartBtn", {0.5f, 0.0f}, {0.0f, 300.0f}, {640.0f, kBig}, kGo, Icon::Play,
        [splash] { splash->StartBtnClick(); }, "START");
    SlideInOnShow(splash->StartBtn->gameObject().GetComponent<RectTransform>());

    auto* back = canvas->gameObject().AddComponent<ExitGameEscap>();
    Dialog d =
        BuildQuitDialog("Quit Tumbleron?", "Your coins and progress are saved.", "QUIT", "KEEP PLAYING");
    back->QuitDilog = d.root;
    d.yes->onClick.Subscribe(back, [back] { back->YesQuit(); });
    d.no->onClick.Subscribe(back, [back] { back->NoQuit(); });
}

void screens::BuildExit() {
    CreateObject("Exit")->AddComponent<ReloadExit>();
}
