#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game_flow/game_manager.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "player/player_controller.h"

using namespace platform;

namespace {
constexpr float kMaxTakeoff = AutoplayPlanner::kFastest;

Vector3 WorldAt(float px, float py) {
    Camera* cam = Camera::main();
    return cam ? cam->ScreenToWorldPoint({px, py, 10.0f}) : Vector3(px, py, 10.0f);
}
// What an exploring player presses between levels; a button that is not up is simply not pressed.
constexpr const char* kWanderButtons[] = {
    "settingBtn",     "soundOffBtn",  "soundOnBtn",     "musicOffBtn",      "musicOnBtn",
    "dailyRewardBtn", "freeCoinsBtn", "shareBtn",       "shareCloseBtn",    "adCloseBtn",
    "characterBtn",   "rateAppBtn",   "nativeShareBtn", "facebookShareBtn", "unPauseBtn",
};
constexpr uint32_t kWanderButtonCount = sizeof(kWanderButtons) / sizeof(kWanderButtons[0]);
}  // namespace

AutoplayDriver::AutoplayDriver(bool explore, uint32_t seed) : explore_(explore), whim_(seed ? seed : 1u) {}

uint32_t AutoplayDriver::Draw(uint32_t below) {
    whim_ ^= whim_ << 13;
    whim_ ^= whim_ >> 17;
    whim_ ^= whim_ << 5;
    return below ? whim_ % below : 0;
}

bool AutoplayDriver::Wander() {
    if (!wanderDrawn_) {
        wanderDrawn_ = true;
        wanderLeft_ = static_cast<int>(Draw(4));
    }
    if (wanderLeft_ <= 0) return false;
    --wanderLeft_;
    const uint32_t pick = Draw(kWanderButtonCount + 2);
    if (pick == kWanderButtonCount) {
        Input::QueueBackKey();  // the dialog it opens is answered by staying
    } else if (pick == kWanderButtonCount + 1) {
        tapAt_ = Vector2(static_cast<float>(Draw(static_cast<uint32_t>(Screen::width()))),
                         static_cast<float>(Draw(static_cast<uint32_t>(Screen::height()))));
        Input::QueuePointerDown(tapAt_.x, tapAt_.y);
        tapUp_ = 1;
    } else {
        UI::Click(kWanderButtons[pick]);
    }
    buttonWait_ = 10 + static_cast<int>(Draw(30));
    return true;
}

void AutoplayDriver::Tick() {
    // The track is written down every frame of play, whatever the hand is doing.
    planner_.Observe();
    if (tapUp_ >= 0 && --tapUp_ < 0) Input::QueuePointerUp(tapAt_.x, tapAt_.y);
    // A drag in progress finishes first: the ball reads it at release.
    if (hand_.busy()) {
        hand_.Tick();
        return;
    }
    // A flick's release is still on its way to the ball: until the ball has read it, the ball looks free
    // and the same move would be planned again (and a lane change asked for twice waits and runs twice).
    if (Input::queuedCount() > 0) return;
    if (PressAppButtons()) return;
    GameManager* gm = GameManager::Instance();
    PlayerController* ball = PlayerController::Instance();
    if (!gm || !ball) return;
    if (PressButtons(gm->GetGameState())) return;
    if (gm->GetGameState() != GameState::Playing || ball->GetPlayerState() != PlayerState::Living) return;
    if (explore_ && wanderDrawn_) {
        // A new attempt: about one in three lets one jump go by.
        wanderDrawn_ = false;
        dropNextJump_ = Draw(3) == 0;
    }
    // Moves start from the ground with the ball in its lane.
    if (ball->transform().position().y != 0.0f || ball->IsMovingOnXAxis()) return;
    // The press is seen in the coming frame, the release the hand's delay after it.
    const AutoplayPlanner::Decision d = planner_.Plan(hand_.nextReleaseDelay() + 1);
    switch (d.move) {
        case AutoplayPlanner::Move::None:
            break;
        case AutoplayPlanner::Move::Left:
        case AutoplayPlanner::Move::Right:
            PlanLaneChange(ball->transform().position().x, d.move == AutoplayPlanner::Move::Left ? -1 : 1);
            break;
        case AutoplayPlanner::Move::Jump:
            if (dropNextJump_) {
                dropNextJump_ = false;
                break;
            }
            PlanJump(d.jumpSpeed);
            break;
    }
}

bool AutoplayDriver::PressButtons(GameState state) {
    // Like a person: play on the home menu, no thanks to the revive offer, restart after a game over,
    // each through the interface; then a moment's wait while the press takes effect.
    if (buttonWait_ > 0) {
        --buttonWait_;
        return true;
    }
    const bool between = state == GameState::Prepare || state == GameState::Revive ||
                         state == GameState::GameOver || state == GameState::Pause;
    if (explore_ && between && Wander()) return true;
    const char* button = nullptr;
    if (state == GameState::Prepare)
        button = "playBtn";
    else if (state == GameState::Pause && explore_)
        button = "unPauseBtn";
    else if (state == GameState::Revive)
        button = explore_ && Draw(2) == 0 ? "reviveBtn" : "skipBtn";
    else if (state == GameState::GameOver)
        button = "restartBtn";
    if (!button) return false;
    // Buttons that are not up yet (the game-over look comes a second late) are simply waited for.
    if (UI::Click(button).empty()) buttonWait_ = 20;
    return true;
}

bool AutoplayDriver::PressAppButtons() {
    // Around play: start from the splash screen once its button is up, keep the character it shows on
    // the character screen, and answer a quit dialog by staying.
    const std::string screen = SceneManager::activeSceneName();
    const char* button = nullptr;
    if (RectTransform* dialog = UI::Find("QuitDilog"); dialog && dialog->gameObject().activeInHierarchy())
        button = "noQuit";
    else if (screen == "Splash")
        button = "StartBtn";
    else if (screen == "Character")
        button = "backBtn";
    if (!button) return false;
    if (buttonWait_ > 0) {
        --buttonWait_;
        return true;
    }
    if (UI::Click(button).empty()) buttonWait_ = 20;
    return true;
}

void AutoplayDriver::PlanJump(float takeoffSpeed) {
    PlayerController* ball = PlayerController::Instance();
    const float v = std::min(takeoffSpeed, kMaxTakeoff);
    const float dyWorld = v / ball->jumpVelocity;
    // The ball measures the drag itself, in world units at depth 10.
    const float h = static_cast<float>(Screen::height()), w = static_cast<float>(Screen::width());
    const float perPixelY = WorldAt(w * 0.5f, h * 0.5f + 1.0f).y - WorldAt(w * 0.5f, h * 0.5f).y;
    const float perPixelX = std::abs(WorldAt(w * 0.5f + 1.0f, h * 0.5f).x - WorldAt(w * 0.5f, h * 0.5f).x);
    if (perPixelY <= 0.0f || perPixelX <= 0.0f) return;
    // Drift stays well under what would turn the jump into a lane change.
    hand_.Drag({0.0f, std::min(h * 0.9f, dyWorld / perPixelY)}, 0.4f * ball->thresholdX / perPixelX);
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
    ++laneChanges_;
}
