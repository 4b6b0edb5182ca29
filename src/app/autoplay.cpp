#include "app/autoplay.h"

#include <cmath>

#include "game_flow/game_manager.h"
#include "game_flow/layers.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "player/player_controller.h"

using namespace platform;

namespace {
constexpr float kGravity = 50.0f;       // the ball's falling acceleration, magnitude
constexpr float kLandingMargin = 1.3f;  // how far past a gap the ball's centre must come down
constexpr float kMaxTakeoff = 33.0f;    // stay under the ball's cap so the drag decides the speed

Vector3 WorldAt(float px, float py) {
    Camera* cam = Camera::main();
    return cam ? cam->ScreenToWorldPoint({px, py, 10.0f}) : Vector3(px, py, 10.0f);
}

bool GroundBelow(float x, float z) {
    RaycastHit hit;
    return Physics::Raycast({x, 0.0f, z}, {0, -1, 0}, hit, 1.0f, layers::Bit(layers::Ground));
}
}  // namespace

void AutoplayDriver::Tick() {
    // A drag in progress finishes first: the ball reads it at release.
    if (hand_.busy()) {
        hand_.Tick();
        return;
    }
    GameManager* gm = GameManager::Instance();
    PlayerController* ball = PlayerController::Instance();
    if (!gm || !ball) return;
    if (PressButtons(gm->GetGameState())) return;
    if (gm->GetGameState() != GameState::Playing || ball->GetPlayerState() != PlayerState::Living) return;
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    const Vector3 pos = ball->transform().position();
    if (pos.y != 0.0f) return;  // only act from the ground
    const float speed = ball->MovingSpeed();
    const float step = speed / 60.0f;
    // The ball acts on the release, which the hand makes some frames after the press; the press is seen
    // a frame after what is seen now.
    const float lead = (hand_.nextReleaseDelay() + 1.0f) * step;

    float gapStart = 0, gapLength = 0;
    bool gap = FindGapAhead(pos, lead + step + 0.6f, gapStart, gapLength);
    if (gap && gapStart < lead + step + 0.05f) {
        PlanJump(speed, std::max(0.0f, gapStart - lead), gapLength + kLandingMargin);
        return;
    }

    if (ball->IsMovingOnXAxis()) return;
    const float lane = std::round(pos.x / 2.0f) * 2.0f;
    const float danger = speed * (ball->TurnTime() + 0.25f) + lead + 1.5f;
    float ahead = ObstacleDistance(lane, pos, danger + 6.0f);
    if (ahead > danger) return;
    // Prefer the neighbouring lane with the most room, if the ball can get there alongside safely.
    int bestDir = 0;
    float bestRoom = ahead;
    for (int dir : {-1, 1}) {
        float target = lane + 2.0f * dir;
        if (target < -2.0f || target > 2.0f) continue;
        if (!LaneClearBeside(target, pos)) continue;
        float room = ObstacleDistance(target, pos, danger + 6.0f);
        if (room > bestRoom + 1.0f) {
            bestRoom = room;
            bestDir = dir;
        }
    }
    if (bestDir != 0) {
        PlanLaneChange(pos.x, bestDir);
        return;
    }
    // Boxed in: hop over the obstacle in this lane when it is close.
    if (ahead < lead + step + 1.0f) PlanJump(speed, std::max(0.0f, ahead - lead), 2.2f + kLandingMargin);
}

bool AutoplayDriver::PressButtons(GameState state) {
    // Like a person: play on the home menu, no thanks to the revive offer, restart after a game over,
    // each through the interface; then a moment's wait while the press takes effect.
    if (buttonWait_ > 0) {
        --buttonWait_;
        return true;
    }
    const char* button = nullptr;
    if (state == GameState::Prepare)
        button = "playBtn";
    else if (state == GameState::Revive)
        button = "skipBtn";
    else if (state == GameState::GameOver)
        button = "restartBtn";
    if (!button) return false;
    // Buttons that are not up yet (the game-over look comes a second late) are simply waited for.
    if (UI::Click(button).empty()) buttonWait_ = 20;
    return true;
}

void AutoplayDriver::PlanJump(float speed, float edgeAtTakeoff, float distanceToClear) {
    PlayerController* ball = PlayerController::Instance();
    // Airtime 2v/g must carry the ball over the gap at its speed.
    float range = edgeAtTakeoff + distanceToClear;
    float v = std::clamp(0.5f * kGravity * range / std::max(speed, 0.1f), 9.0f, kMaxTakeoff);
    float dyWorld = v / ball->jumpVelocity;
    // The ball measures the drag itself, in world units at depth 10.
    const float h = static_cast<float>(Screen::height()), w = static_cast<float>(Screen::width());
    const float perPixelY = WorldAt(w * 0.5f, h * 0.5f + 1.0f).y - WorldAt(w * 0.5f, h * 0.5f).y;
    const float perPixelX = std::abs(WorldAt(w * 0.5f + 1.0f, h * 0.5f).x - WorldAt(w * 0.5f, h * 0.5f).x);
    if (perPixelY <= 0.0f || perPixelX <= 0.0f) return;
    // Drift stays well under what would turn the jump into a lane change.
    hand_.Drag({0.0f, std::min(h * 0.9f, dyWorld / perPixelY)}, 0.4f * ball->thresholdX / perPixelX);
    cooldown_ = 4;
    ++jumps_;
}

void AutoplayDriver::PlanLaneChange(float, int direction) {
    PlayerController* ball = PlayerController::Instance();
    const float h = static_cast<float>(Screen::height()), w = static_cast<float>(Screen::width());
    const float perPixelX = std::abs(WorldAt(w * 0.5f + 1.0f, h * 0.5f).x - WorldAt(w * 0.5f, h * 0.5f).x);
    if (perPixelX <= 0.0f) return;
    // A deliberate sideways swipe, comfortably past the threshold; it may wander up or down a little.
    const float length = ball->thresholdX / perPixelX * (1.4f + 0.3f * static_cast<float>(laneChanges_ % 4));
    hand_.Drag({direction * length, 0.0f}, 0.2f * length);
    cooldown_ = 3;
    ++laneChanges_;
}

bool AutoplayDriver::FindGapAhead(const Vector3& ball, float maxAhead, float& gapStart,
                                  float& gapLength) const {
    const float stride = 0.1f;
    for (float d = 0.0f; d <= maxAhead; d += stride) {
        if (GroundBelow(ball.x, ball.z + d)) continue;
        gapStart = d;
        float e = d;
        while (e < d + 12.0f && !GroundBelow(ball.x, ball.z + e)) e += stride;
        gapLength = e - d;
        return true;
    }
    return false;
}

float AutoplayDriver::ObstacleDistance(float laneX, const Vector3& ball, float maxAhead) const {
    RaycastHit hit;
    if (Physics::Raycast({laneX, 0.0f, ball.z - 0.6f}, {0, 0, 1}, hit, maxAhead + 0.6f,
                         layers::Bit(layers::Obstacle)))
        return hit.distance - 0.6f;
    return 1e9f;
}

bool AutoplayDriver::LaneClearBeside(float laneX, const Vector3& ball) const {
    RaycastHit hit;
    return !Physics::Raycast({laneX, 0.0f, ball.z - 1.5f}, {0, 0, 1}, hit, 3.5f,
                             layers::Bit(layers::Obstacle));
}
