#include "player/item_controller.h"

#include <cmath>

#include "game_flow/game_manager.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "player/player_controller.h"
#include "services/coin_manager.h"
#include "services/sound_manager.h"

using namespace platform;

namespace {
// How far ahead of the ball, along the track, magnet mode reaches.
constexpr float kMagnetReach = 7.0f;
constexpr float kFlySpeed = 50.0f;

bool InMagnetRange(const Vector3& coin, const PlayerController& ball) {
    const float dz = coin.z - ball.transform().position().z;
    return dz > 0.0f && dz <= kMagnetReach;
}
}  // namespace

Vector3 ItemController::GetSize() {
    if (!meshRender) meshRender = gameObject().GetComponentInChildren<MeshRenderer>(true);
    return meshRender ? meshRender->bounds().size : Vector3(0.0f);
}

void ItemController::OnEnable() {
    if (itemType == ItemType::COIN) StartSequence(MovingToPlayer());
}

void ItemController::Start() {
    rotatingSpeed = Random::Range(minRotatingSpeed, maxRotatingSpeed);
}

void ItemController::Update() {
    Vector3 e = transform().eulerAngles();
    // Kept within a turn: a pooled item spins for the whole run.
    e.y = std::fmod(e.y + rotatingSpeed * Time::deltaTime(), 360.0f);
    transform().SetEulerAngles(e);
}

void ItemController::OnTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    if (itemType == ItemType::MAGNET) {
        if (auto* ball = PlayerController::Instance()) ball->EnableMagnetMode();
    } else {
        Collect();
    }
    gameObject().SetActive(false);
}

void ItemController::Collect() {
    // The burst pops from the coin's top.
    const Bounds b = meshRender ? meshRender->bounds() : Bounds{transform().position(), Vector3(0.0f)};
    if (auto* gm = GameManager::Instance())
        gm->CreateCoinExplode(b.center + Vector3(0.0f, b.size.y * 0.5f, 0.0f));
    if (auto* wallet = KestrovGames::CoinManager::Instance()) wallet->AddCoins(1);
    KestrovGames::PlaySoundEffect(&KestrovGames::SoundManager::coin);
}

Sequence ItemController::MovingToPlayer() {
    co_await NextFrame{};
    for (;;) {
        PlayerController* ball = PlayerController::Instance();
        if (ball && ball->IsOnMagnetMode() && InMagnetRange(transform().position(), *ball)) break;
        co_await NextFrame{};
    }
    // Once on its way it keeps flying, magnet mode or not, until it meets the ball or play stops.
    for (;;) {
        GameManager* gm = GameManager::Instance();
        PlayerController* ball = PlayerController::Instance();
        if (!gm || !ball || gm->GetGameState() != GameState::Playing) break;
        const Vector3 toBall = ball->transform().position() - transform().position();
        transform().Translate(Normalize(toBall) * kFlySpeed * Time::deltaTime());
        co_await NextFrame{};
    }
    gameObject().SetActive(false);  // lost, not counted
}

void Rotatimg::Update() {
    Vector3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles(e + Vector3(0.0f, 0.0f, 3.0f));
}
