// The gameplay screen's interface: in-play panel, revive offer, home menu / game-over panel, the two
// button groups, the coin-reward panel and the full-screen cover. Designed at 1080 x 1920, portrait:
// primary buttons big and low, secondary ones small at the edges, everything 4 % inside the screen.
#include <algorithm>
#include <functional>

#include "ads/coin_earn_ads.h"
#include "app/game_assets.h"
#include "app/screens/finish_look.h"
#include "app/screens/screens.h"
#include "app/screens/ui_kit.h"
#include "platform/core/runtime.h"
#include "platform/ui/ui.h"
#include "services/rewarded_coins_controller.h"
#include "ui/ui_manager.h"

using namespace platform;
using namespace ui_kit;

namespace {

// The interface's palette is the screens' shared one; the gameplay screen dims the scene less, so the
// track stays in view behind the pause, the revive offer and the coin reward.
constexpr Color kSceneDim{0.04f, 0.05f, 0.10f, 0.55f};

// The bottom band one ad banner takes (about 120 high from the screen's edge, whichever network shows
// it): every button sits above it.
constexpr float kBannerBand = 136.0f;
// Between a button and the next one up: a thumb on one misses the other.
constexpr float kGap = 24.0f;
// Above the band, bottom up: the services row, then on the home menu play; on the game-over panel the
// group of share, gift and free coins (round, captioned underneath), then restart above them all.
constexpr float kServicesY = kMargin + kBannerBand;
// Play is wide and a little less tall than restart, so the ball resting above it stays in full view on a
// 9:16 screen with the banner up; on taller screens the ball sits higher still.
constexpr float kPlayWidth = 660.0f, kPlayHeight = 160.0f;
constexpr float kPlayY = kServicesY + kSmall + kGap + kPlayHeight * 0.5f;
constexpr float kCaption = 44.0f;  // a secondary button's caption: its height, and the size of its letters
constexpr float kRowY = kServicesY + kSmall + kGap + kCaption + 6.0f + kSmall * 0.5f;
constexpr float kRestartY = kRowY + kSmall * 0.5f + 30.0f + kBig * 0.5f;
// Between the middles of two neighbours in the bottom groups, and in the game-over group (whose captions,
// a countdown among them, are wider than the buttons).
constexpr float kStep = 190.0f;
constexpr float kGroupStep = 230.0f;

// A button that clicks as it is pressed, then does `handler`.
Button* MakeButton(RectTransform* parent, const std::string& elementName, Vector2 anchor, Vector2 position,
                   Vector2 size, Color color, Icon icon, UIManager* ui, std::function<void()> handler,
                   const std::string& caption = "") {
    Button* b =
        ui_kit::MakeButton(parent, elementName, anchor, position, size, color, icon, nullptr, caption);
    b->onClick.Subscribe(ui, [ui, handler = std::move(handler)] {
        ui->PlayButtonSound();
        handler();
    });
    return b;
}

void GroupStates(Animator* a, const std::string& show, const std::string& hide, Vector2 hiddenOffset) {
    a->AddState(show, {{0.0f, 0.0f}, 1.0f, 1.0f, 0.25f});
    a->AddState(hide, {hiddenOffset, 0.9f, 0.0f, 0.2f});
}

// Level and coins small at the top, pause in the corner.
void BuildTopBar(RectTransform* play, UIManager* ui) {
    RectTransform* top = Element("TopBar", play);
    top->anchorMin = {0.0f, 1.0f};
    top->anchorMax = {1.0f, 1.0f};
    top->pivot = {0.5f, 1.0f};
    top->anchoredPosition = {0.0f, -kMargin};
    top->sizeDelta = {-2.0f * kMargin, kSmall};

    RectTransform* coins = Element("Coins", top);
    coins->Place({0.0f, 0.5f}, {0.0f, 0.0f}, {300.0f, 110.0f});
    coins->pivot = {0.0f, 0.5f};
    Shape(coins, kPanel, 55.0f);
    IconIn(coins, Icon::Coin, kGold, {-95.0f, 0.0f}, 76.0f);
    ui->coinsTxt =
        LabelIn(coins, "CoinsTxt", "0", 62.0f, kWhite, {40.0f, 0.0f}, {190.0f, 100.0f}, "coinsTxt");

    RectTransform* levelPill = Element("Level", top);
    levelPill->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {360.0f, 110.0f});
    Shape(levelPill, kPanel, 55.0f)->raycastTarget = false;
    RectTransform* level = Element("LevelTxt", levelPill, "levelTxt");
    level->Stretch(10.0f);
    ui->levelTxt = Label(level, "", 60.0f, kWhite);

    Button* pause = MakeButton(top, "pauseBtn", {1.0f, 0.5f}, {-kSmall * 0.5f, 0.0f}, {kSmall, kSmall},
                               kPanel, Icon::Pause, ui, [ui] { ui->PauseBtn(); });
    ui->pauseBtn = &pause->gameObject();
}

void BuildPauseCover(RectTransform* play, UIManager* ui) {
    // The pause look: the scene dimmed, a big resume button in the middle. Only the button takes the
    // press, so a stray touch elsewhere does not end the pause.
    RectTransform* resume = Element("unPauseBtn", play, "unPauseBtn");
    resume->Stretch();
    RectTransform* dim = Element("Dim", resume);
    dim->Stretch(-200.0f);  // past the edges, whatever the screen's shape
    Shape(dim, kSceneDim, 0.0f)->raycastTarget = false;
    RectTransform* circle = Element("Circle", resume);
    circle->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 300.0f});
    Shape(circle, kGo, 150.0f, true);
    IconIn(circle, Icon::Play, kWhite, {10.0f, 0.0f}, 165.0f);
    OnScene(LabelIn(resume, "Paused", "PAUSED", 100.0f, kWhite, {0.0f, 300.0f}, {800.0f, 140.0f}));
    auto* resumeButton = resume->gameObject().AddComponent<Button>();
    resumeButton->onClick.Subscribe(ui, [ui] {
        ui->PlayButtonSound();
        ui->UnPauseBtn();
    });
    ui->unPauseBtn = &resume->gameObject();
}

// A ring draining around the revive button, skip underneath.
void BuildReviveOffer(RectTransform* canvasRect, UIManager* ui) {
    RectTransform* revive = Panel("ReviveUI", canvasRect, "reviveUI");
    ui->reviveUI = &revive->gameObject();
    Shape(revive, kSceneDim, 0.0f);
    OnScene(LabelIn(revive, "Title", "CONTINUE?", 110.0f, kWhite, {0.0f, 420.0f}, {900.0f, 160.0f}));
    RectTransform* ring = Element("ReviveCoverImg", revive, "reviveCoverImg");
    ring->Place({0.5f, 0.5f}, {0.0f, 60.0f}, {420.0f, 420.0f});
    UIImage* fill = Shape(ring, kGold, 210.0f);
    fill->type = UIImage::Type::Filled;
    fill->fillMethod = UIImage::FillMethod::Radial360;
    fill->ringThickness = 26.0f;
    fill->raycastTarget = false;
    ui->reviveCoverImg = fill;
    MakeButton(revive, "reviveBtn", {0.5f, 0.5f}, {0.0f, 60.0f}, {320.0f, 320.0f}, kGo, Icon::Video, ui,
               [ui] { ui->ReviveBtn(); });
    MakeButton(
        revive, "skipBtn", {0.5f, 0.5f}, {0.0f, -330.0f}, {460.0f, 150.0f}, kSoft, Icon::Close, ui,
        [ui] { ui->SkipBtn(); }, "No thanks");
}

void BuildTitle(RectTransform* end, UIManager* ui) {
    // The scene steps back behind the menu.
    RectTransform* shade = Element("Shade", end);
    shade->Stretch(-200.0f);
    Shape(shade, {0.06f, 0.07f, 0.16f, 0.22f}, 0.0f)->raycastTarget = false;
    // The title stands in the sky above the horizon, clear of the track and what stands on it; the ball
    // resting on the track below is the game's own logo.
    RectTransform* title = Element("GameNameTxt", end, "gameNameTxt");
    title->Place({0.5f, 0.88f}, {0.0f, 0.0f}, {980.0f, 240.0f});
    UIImage* art = Shape(title, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
    art->raycastTarget = false;
    ui->gameNameTxt = art;
    OnScene(LabelIn(title, "Name", "TUMBLERON", 160.0f, kWhite, {0.0f, 30.0f}, {980.0f, 190.0f}));
    OnScene(LabelIn(title, "Hint", "swipe to roll, flick up to jump", 48.0f, kWhite, {0.0f, -85.0f},
                    {980.0f, 56.0f}));
}

// The death screenshot in a white frame, standing just above restart so the button never covers its edge,
// with the result of the attempt above it. The picture is of the whole screen, so the frame takes the
// screen's own shape: as wide as the 9:16 design's frame, and taller on a taller screen, where the canvas
// has the height to spare (narrower than that only where it must, never stretched).
constexpr float kFrameBorder = 6.0f;
constexpr float kShotBottom = kRestartY + kBig * 0.5f + kGap + kFrameBorder;
constexpr Vector2 kShotSize{360.0f, 640.0f};  // on a 9:16 screen
constexpr float kResultHeight = 150.0f;

class DeathShotFit : public Component {
  public:
    RawImage* shot = nullptr;
    RectTransform* result = nullptr;  // the attempt's result card, kept just above the frame

    void OnEnable() override { Fit(); }
    void Update() override { Fit(); }

    // The picture's shape (width over height): the screenshot's, or before one comes, the screen's, of
    // which it is taken.
    float Aspect() const {
        if (shot->texture && shot->texture->width > 0 && shot->texture->height > 0)
            return static_cast<float>(shot->texture->width) / static_cast<float>(shot->texture->height);
        return Screen::height() > 0
                   ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height())
                   : kShotSize.x / kShotSize.y;
    }

    void Fit() {
        RectTransform* frame = shot->rectTransform();
        Canvas* canvas = frame->canvas();
        if (!canvas) return;
        // The space the design's frame has, and all the canvas has beyond the 1080 x 1920 design.
        const Vector2 spare = canvas->size() - canvas->referenceResolution;
        const float boxW = kShotSize.x + std::max(0.0f, spare.x),
                    boxH = kShotSize.y + std::max(0.0f, spare.y);
        const float aspect = Aspect();
        const float w = std::min(boxW, boxH * aspect);
        frame->sizeDelta = {w, w / aspect};
        if (result)
            result->anchoredPosition.y =
                kShotBottom + frame->sizeDelta.y + kFrameBorder + kGap + kResultHeight * 0.5f;
    }
};

void BuildDeathShot(RectTransform* end, UIManager* ui) {
    RectTransform* frame = Element("ShareImage", end, "shareImage");
    frame->Place({0.5f, 0.0f}, {0.0f, kShotBottom}, kShotSize);
    auto* shot = frame->gameObject().AddComponent<RawImage>();
    ui->shareImage = shot;
    RectTransform* border = Element("Border", frame);
    border->Stretch(-kFrameBorder);
    UIImage* ring = Shape(border, kWhite, 30.0f, true);
    ring->ringThickness = 16.0f;
    ring->raycastTarget = false;
    // What the attempt came to, above the picture of how it ended.
    AttemptResultLook* result =
        BuildAttemptResult(end, kShotBottom + kShotSize.y + kFrameBorder + kGap + kResultHeight * 0.5f);
    auto* fit = frame->gameObject().AddComponent<DeathShotFit>();
    fit->shot = shot;
    fit->result = result->root->GetComponent<RectTransform>();
    fit->Fit();
}

// A round secondary button of the game-over group, its caption underneath (standing on the scene).
Button* Secondary(RectTransform* group, const std::string& elementName, Color color, Icon icon, UIManager* ui,
                  std::function<void()> handler, const std::string& caption, Text** captionText = nullptr,
                  const std::string& captionName = "") {
    Button* b = MakeButton(group, elementName, {0.5f, 0.5f}, {0.0f, 0.0f}, {kSmall, kSmall}, color, icon, ui,
                           std::move(handler));
    RectTransform* r = b->gameObject().GetComponent<RectTransform>();
    JoinRow(r);
    Text* t = OnScene(LabelIn(r, "Caption", caption, kCaption, kWhite,
                              {0.0f, -kSmall * 0.5f - 6.0f - kCaption * 0.5f}, {kStep + 20.0f, kCaption},
                              captionName));
    if (captionText) *captionText = t;
    return b;
}

// Play on the home menu; on the game-over panel restart, the primary action, big and green, with the
// secondary ones grouped in a row of small round buttons under it.
void BuildEndButtons(RectTransform* end, UIManager* ui) {
    Button* playB = MakeButton(
        end, "playBtn", {0.5f, 0.0f}, {0.0f, kPlayY}, {kPlayWidth, kPlayHeight}, kGo, Icon::Play, ui,
        [ui] { ui->PlayBtn(); }, "PLAY");
    ui->playBtn = &playB->gameObject();
    Button* restart = MakeButton(
        end, "restartBtn", {0.5f, 0.0f}, {0.0f, kRestartY}, {600.0f, kBig}, kGo, Icon::Restart, ui,
        [ui] { ui->RestartBtn(0.0f); }, "RESTART");
    ui->restartBtn = &restart->gameObject();

    // Laid out over the buttons shown, centred under restart: free coins come only with a video to watch.
    RectTransform* group = Element("SecondaryBtns", end);
    group->Place({0.5f, 0.0f}, {0.0f, kRowY}, {3.0f * kSmall + 2.0f * kGroupStep, kSmall});
    group->pivot = {0.5f, 0.5f};
    MakeRow(group, kGroupStep);
    ui->shareBtn = &Secondary(
                        group, "shareBtn", kAccent, Icon::Share, ui, [ui] { ui->NativeShareBtn(); }, "share")
                        ->gameObject();
    // The gift looks unlit while it counts down to the next one.
    ui->dailyRewardBtn = Secondary(
        group, "dailyRewardBtn", kRed, Icon::Gift, ui, [ui] { ui->DailyRewardBtn(); }, "Grap",
        &ui->dailyRewardText, "dailyRewardText");
    DimWhenUnpressable::On(ui->dailyRewardBtn);
    ui->freeCoinsBtn =
        &Secondary(
             group, "freeCoinsBtn", kGold, Icon::Video, ui, [ui] { ui->FreeCoinsBtn(); }, "+coins")
             ->gameObject();
}

void BuildCoinEarn(RectTransform* canvasRect, RectTransform* end, UIManager* ui) {
    // The coin-earning video at the top left, inside the safe margin: a hundred coins, shown by the badge
    // while they come. It is on the home menu too, so it keeps its corner rather than the game over's group.
    Button* earnBtn = MakeButton(
        end, "coinEarnBtn", {0.0f, 1.0f}, {kMargin + 160.0f, -kMargin - kSmall * 0.5f}, {320.0f, kSmall},
        kGold, Icon::Video, ui, [] {}, "+100");
    auto* earn = earnBtn->gameObject().AddComponent<CoinEarnAds>();
    earnBtn->onClick.Subscribe(earn, [earn] { earn->AdsCoin(); });
    RectTransform* badge = Element("AdsCoinObject", canvasRect, "adsCoinObject");
    badge->Place({0.5f, 0.5f}, {0.0f, 200.0f}, {520.0f, 200.0f});
    Shape(badge, kPanel, 100.0f, true);
    IconIn(badge, Icon::Coin, kGold, {-150.0f, 0.0f}, 120.0f);
    LabelIn(badge, "Amount", "+100", 110.0f, kGold, {60.0f, 0.0f}, {300.0f, 160.0f});
    badge->gameObject().SetActive(false);
    earn->AdsCoindobject = &badge->gameObject();
}

RectTransform* BuildServicesGroup(RectTransform* end, UIManager* ui) {
    // The services group along the bottom, and the settings group that takes its place.
    RectTransform* services = Element("ServicesBtns", end);
    services->anchorMin = {0.0f, 0.0f};
    services->anchorMax = {1.0f, 0.0f};
    services->pivot = {0.5f, 0.0f};
    services->anchoredPosition = {0.0f, kServicesY};
    services->sizeDelta = {-2.0f * kMargin, kSmall};
    ui->servicesAnim = services->gameObject().AddComponent<Animator>();
    GroupStates(ui->servicesAnim, ui->servicesBtns_Show, ui->servicesBtns_Hide, {0.0f, -300.0f});
    MakeButton(services, "settingBtn", {0.5f, 0.5f}, {-2 * kStep, 0.0f}, {kSmall, kSmall}, kPanel,
               Icon::Settings, ui, [ui] { ui->SettingBtn(); });
    MakeButton(services, "characterBtn", {0.5f, 0.5f}, {-kStep, 0.0f}, {kSmall, kSmall}, kPanel,
               Icon::Character, ui, [ui] { ui->CharacterBtn(); });
    MakeButton(services, "rateAppBtn", {0.5f, 0.5f}, {0.0f, 0.0f}, {kSmall, kSmall}, kPanel, Icon::Star, ui,
               [ui] { ui->RateAppBtn(); });
    MakeButton(services, "nativeShareBtn", {0.5f, 0.5f}, {kStep, 0.0f}, {kSmall, kSmall}, kPanel, Icon::Share,
               ui, [ui] { ui->NativeShareBtn(); });
    MakeButton(services, "facebookShareBtn", {0.5f, 0.5f}, {2 * kStep, 0.0f}, {kSmall, kSmall}, kPanel,
               Icon::Facebook, ui, [ui] { ui->FacebookShareBtn(); });

    return services;
}

void BuildSettingsGroup(RectTransform* end, const RectTransform* services, UIManager* ui) {
    RectTransform* settings = Element("SettingBtns", end);
    settings->anchorMin = services->anchorMin;
    settings->anchorMax = services->anchorMax;
    settings->pivot = services->pivot;
    settings->anchoredPosition = services->anchoredPosition;
    settings->sizeDelta = services->sizeDelta;
    ui->settingAnim = settings->gameObject().AddComponent<Animator>();
    GroupStates(ui->settingAnim, ui->settingBtns_Show, ui->settingBtns_Hide, {0.0f, -300.0f});
    auto sw = [&](const std::string& name, float x, Icon icon, Color color, std::function<void()> h) {
        return &MakeButton(settings, name, {0.5f, 0.5f}, {x, 0.0f}, {kSmall, kSmall}, color, icon, ui,
                           std::move(h))
                    ->gameObject();
    };
    ui->soundOnBtn = sw("soundOnBtn", -kStep, Icon::SoundOn, kAccent, [ui] { ui->ToggleSound(); });
    ui->soundOffBtn = sw("soundOffBtn", -kStep, Icon::SoundOff, kPanel, [ui] { ui->ToggleSound(); });
    ui->musicOnBtn = sw("musicOnBtn", 0.0f, Icon::MusicOn, kAccent, [ui] { ui->ToggleMusic(); });
    ui->musicOffBtn = sw("musicOffBtn", 0.0f, Icon::MusicOff, kPanel, [ui] { ui->ToggleMusic(); });
    sw("backBtn", kStep, Icon::Back, kPanel, [ui] { ui->BackBtn(); });
}

// The home menu and the game-over panel.
void BuildEndGamePanel(RectTransform* canvasRect, UIManager* ui) {
    RectTransform* end = Panel("EndGameUI", canvasRect, "endGameUI");
    ui->endGameUI = &end->gameObject();
    BuildTitle(end, ui);
    BuildDeathShot(end, ui);
    BuildEndButtons(end, ui);
    BuildCoinEarn(canvasRect, end, ui);
    BuildSettingsGroup(end, BuildServicesGroup(end, ui), ui);
    ui->servicesAnim->SetState(ui->servicesBtns_Show);
    ui->settingAnim->SetState(ui->settingBtns_Hide);
}

// The coin-reward panel; its count and celebration come with the daily reward.
void BuildRewardPanel(RectTransform* canvasRect, UIManager* ui) {
    RectTransform* reward = Panel("RewardedCoins", canvasRect, "rewardedCoinsControl");
    ui->rewardedCoinsControl = &reward->gameObject();
    // The dim hides the panel behind (the game over's buttons); the count stands on a card of its own.
    Shape(reward, {kInk.r, kInk.g, kInk.b, 0.92f}, 0.0f);
    auto* counter = reward->gameObject().AddComponent<RewardedCoinsController>();
    RectTransform* burst = Element("Sunbrust", reward, "sunbrust");
    burst->Place({0.5f, 0.5f}, {0.0f, 60.0f}, {1100.0f, 1100.0f});
    UIImage* rays = Shape(burst, {1.0f, 0.86f, 0.35f, 0.5f}, 0.0f);
    rays->icon = Icon::Rays;
    rays->raycastTarget = false;
    counter->sunbrust = burst;
    RectTransform* card = Element("Card", reward);
    card->Place({0.5f, 0.5f}, {0.0f, 40.0f}, {620.0f, 680.0f});
    Shape(card, kCard, 60.0f, true)->raycastTarget = false;
    IconIn(reward, Icon::Coin, kGold, {0.0f, 160.0f}, 300.0f);
    counter->coinTxt =
        LabelIn(reward, "CoinTxt", "0", 150.0f, kWhite, {0.0f, -150.0f}, {560.0f, 200.0f}, "coinTxt");
}

// The full-screen cover, and the resume countdown over it.
void BuildCover(RectTransform* canvasRect, UIManager* ui) {
    RectTransform* cover = Panel("PanelImage", canvasRect, "panelImage");
    ui->panelImage = Shape(cover, kInk, 0.0f);
    RectTransform* digits = Element("UnPauseCountDownTxt", canvasRect, "unPauseCountDownTxt");
    digits->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 460.0f});
    ui->unPauseCountDownTxt = OnScene(Label(digits, "", 380.0f, kWhite));
}

}  // namespace

UIManager* screens::BuildGameplayUI() {
    RectTransform* canvasRect = MakeCanvas("Canvas");
    auto* ui = canvasRect->gameObject().AddComponent<UIManager>();
    ui->rateAppUrl = GameAssets::Get().share.storeDetailsUrl;
    // The in-play panel: the top bar, and the pause's resume in the middle.
    RectTransform* play = Panel("GameplayUI", canvasRect, "gameplayUI");
    ui->gameplayUI = &play->gameObject();
    BuildTopBar(play, ui);
    BuildPauseCover(play, ui);
    BuildReviveOffer(canvasRect, ui);
    BuildEndGamePanel(canvasRect, ui);
    BuildRewardPanel(canvasRect, ui);
    BuildCover(canvasRect, ui);
    return ui;
}
