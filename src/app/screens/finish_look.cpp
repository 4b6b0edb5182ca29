/*
 * Plays the celebration when a level is passed and fills in the result card when the game is over.
 * Two components listen to GameManager's state changes: one starts a frame-by-frame sequence on
 * PassLevel, the other shows or hides its card at every change. Each notes the wallet in Start and
 * later shows the difference as the coins gained. The build functions put each component on an
 * object outside the root it hides, so hiding that root leaves the component listening.
 */
#include "app/screens/finish_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/screens/scatter.h"
#include "app/screens/ui_kit.h"
#include "game_flow/game_manager.h"
#include "platform/core/runtime.h"
#include "services/coin_manager.h"

using namespace platform;
using namespace ui_kit;
using scatter::Scatter;

namespace {
constexpr int kConfetti = 48;
constexpr float kGravity = -2600.0f;  // reference units a second, squared

int Wallet() {
    auto* wallet = KestrovGames::CoinManager::Instance();
    return wallet ? wallet->Coins() : 0;
}
}  // namespace

void LevelFinishLook::OnEnable() {
    // The subscription is keyed by this and its lambda captures this, so OnDisable has to remove
    // it before the component goes away.
    GameManager::GameStateChanged.Subscribe(this, [this](GameState s) {
        if (s == GameState::PassLevel) StartSequence(Celebrating());
    });
}

void LevelFinishLook::OnDisable() {
    GameManager::GameStateChanged.Unsubscribe(this);
}

void LevelFinishLook::Start() {
    startCoins_ = Wallet();
    if (root) root->SetActive(false);
}

Sequence LevelFinishLook::Celebrating() {
    if (!root) co_return;
    root->SetActive(true);
    if (title) title->text = caption ? caption->text : "";
    // Coins spent since Start could make the difference negative, so it is held at 0. Going from
    // 120 to 135 coins gives 15.
    const int gained = std::max(0, Wallet() - startCoins_);
    float t = 0.0f;
    // The loop has no exit of its own: once the count is full, the burst and confetti go on moving
    // for as long as the sequence runs.
    while (true) {
        // The count comes up quickly, then holds.
        const float k = countTime > 0.0f ? std::min(1.0f, t / countTime) : 1.0f;
        // The count slows as it nears the total: with 20 coins gained and countTime 0.6, t = 0.3
        // gives k = 0.5 and 20 * 0.75 = 15 shown. A countTime of 0 shows the full gain at once.
        const int shown =
            static_cast<int>(std::lround(static_cast<float>(gained) * (1.0f - (1 - k) * (1 - k))));
        if (coinsText) {
            char count[16];
            std::snprintf(count, sizeof count, "+%d", shown);
            coinsText->text = count;  // within the text's capacity after the first frame: no allocation
        }
        if (burst) burst->rotation = t * 40.0f;
        for (std::size_t i = 0; i < confetti.size(); ++i) {
            // Thrown up and out from behind the caption, then falling.
            const auto n = static_cast<uint32_t>(i);
            // Each piece has its own seeds: piece 0 uses 1 to 3, piece 1 uses 6 to 8. The path
            // stays smooth only if Scatter answers the same for the same number every frame.
            const float angle = (Scatter(n * 5 + 1) - 0.5f) * 2.4f;
            const float speed = 900.0f + 900.0f * Scatter(n * 5 + 2);
            const float delay = 0.08f * Scatter(n * 5 + 3);
            const float s = std::max(0.0f, t - delay);
            const Vector2 v(std::sin(angle) * speed, std::cos(angle) * speed);
            // The position comes from elapsed time, not from the last frame, so the frame rate
            // does not bend the path. Straight up at speed 1350, half a second in: 150 + 675 - 325
            // = 500.
            confetti[i]->anchoredPosition = {v.x * s, 150.0f + v.y * s + 0.5f * kGravity * s * s};
            confetti[i]->animAlpha = s > 0.0f ? 1.0f : 0.0f;
        }
        co_await NextFrame{};
        t += Time::deltaTime();
    }
}

LevelFinishLook* BuildLevelFinish(RectTransform* canvas, const TextMesh* caption) {
    // The look stays awake on an object of its own while what it shows is hidden.
    auto* look = Element("LevelFinishLook", canvas)->gameObject().AddComponent<LevelFinishLook>();
    RectTransform* root = Panel("LevelFinish", canvas);
    // Only the pointer is kept and its text is read when the celebration starts, so the caption
    // must still exist then.
    look->caption = caption;
    look->root = &root->gameObject();

    RectTransform* rays = Element("Burst", root);
    rays->Place({0.5f, 0.5f}, {0.0f, 150.0f}, {1100.0f, 1100.0f});
    UIImage* burst = Shape(rays, {1.0f, 0.86f, 0.4f, 0.55f}, 0.0f);
    burst->icon = Icon::Rays;
    burst->raycastTarget = false;
    look->burst = burst;
    SlideInOnShow(rays);

    const Color pieces[] = {kGold, kAccent, {0.98f, 0.2f, 0.55f, 1}, {0.3f, 0.85f, 0.5f, 1}, kWhite};
    for (int i = 0; i < kConfetti; ++i) {
        RectTransform* bit = Element("Confetti", root);
        const float size = 18.0f + 16.0f * Scatter(static_cast<uint32_t>(i) * 7 + 11);
        bit->Place({0.5f, 0.5f}, {0.0f, 150.0f}, {size, size * (i % 3 == 0 ? 1.0f : 0.55f)});
        // Even pieces get fully rounded corners, odd ones a radius of 4; every third is square,
        // the rest 0.55 as tall as wide.
        UIImage* img = Shape(bit, pieces[i % 5], i % 2 == 0 ? size * 0.5f : 4.0f);
        img->raycastTarget = false;
        look->confetti.push_back(bit);
    }

    RectTransform* caption_ = Element("Caption", root);
    caption_->Place({0.5f, 0.5f}, {0.0f, 150.0f}, {1000.0f, 220.0f});
    look->title = OnScene(Label(caption_, "", 190.0f, kWhite));
    SlideInOnShow(caption_);

    RectTransform* coins = Element("LevelCoins", root);
    coins->Place({0.5f, 0.5f}, {0.0f, -60.0f}, {420.0f, 130.0f});
    Shape(coins, kPanel, 65.0f, true)->raycastTarget = false;
    IconIn(coins, Icon::Coin, kGold, {-130.0f, 0.0f}, 88.0f);
    look->coinsText = LabelIn(coins, "Count", "+0", 80.0f, kGold, {50.0f, 0.0f}, {260.0f, 110.0f});
    SlideInOnShow(coins);
    root->gameObject().SetActive(false);
    return look;
}

void AttemptResultLook::OnEnable() {
    GameManager::GameStateChanged.Subscribe(this, [this](GameState s) {
        // The level being played (a game over then falls back to the last checkpoint).
        if (s == GameState::Playing) level_ = GameManager::CurrentLevel;
        if (!root) return;
        root->SetActive(s == GameState::GameOver);
        if (s != GameState::GameOver) return;
        char line[32];
        std::snprintf(line, sizeof line, "LEVEL %d", level_);
        if (levelText) levelText->text = line;
        // Measured from the balance at Start, not from when Playing was entered.
        std::snprintf(line, sizeof line, "+%d", std::max(0, Wallet() - startCoins_));
        if (coinsText) coinsText->text = line;
    });
}

void AttemptResultLook::OnDisable() {
    GameManager::GameStateChanged.Unsubscribe(this);
}

void AttemptResultLook::Start() {
    startCoins_ = Wallet();
    if (root) root->SetActive(false);
}

AttemptResultLook* BuildAttemptResult(RectTransform* end, float y) {
    // Awake on the canvas itself: the panel it shows on is hidden until the game is over.
    RectTransform* holder = end->parentRect() ? end->parentRect() : end;
    auto* look = Element("AttemptResultLook", holder)->gameObject().AddComponent<AttemptResultLook>();
    RectTransform* card = Element("Result", end);
    card->Place({0.5f, 0.0f}, {0.0f, y}, {640.0f, 150.0f});
    // A centred pivot makes y the middle of the card: 150 high at y = 1000, it spans 925 to 1075.
    card->pivot = {0.5f, 0.5f};
    Shape(card, kCard, 40.0f, true)->raycastTarget = false;
    look->root = &card->gameObject();
    look->levelText = LabelIn(card, "Level", "", 70.0f, kWhite, {-120.0f, 0.0f}, {340.0f, 120.0f});
    IconIn(card, Icon::Coin, kGold, {110.0f, 0.0f}, 70.0f);
    look->coinsText = LabelIn(card, "Coins", "", 66.0f, kGold, {250.0f, 0.0f}, {160.0f, 110.0f});
    look->coinsText->alignment = Text::Align::Left;
    SlideInOnShow(card);
    card->gameObject().SetActive(false);
    return look;
}
