#include "app/desktop_controls.h"

#include <algorithm>
#include <cmath>

#include "game_flow/game_manager.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "player/player_controller.h"

using namespace platform;

namespace {
// A firm jump: about 0.9 s in the air, over any gap the table lays at the speeds it allows.
constexpr float kJumpVelocity = 22.0f;

Vector3 WorldAt(float px, float py) {
    Camera* cam = Camera::main();
    return cam ? cam->ScreenToWorldPoint({px, py, 10.0f}) : Vector3(px, py, 10.0f);
}

float ScreenXFor(float wx, float py) {
    float w = static_cast<float>(Screen::width());
    float x0 = WorldAt(0, py).x, x1 = WorldAt(w, py).x;
    if (x1 == x0) return w * 0.5f;
    return std::clamp((wx - x0) / (x1 - x0) * w, 1.0f, w - 1.0f);
}
}  // namespace

void DesktopControls::OnAction(DesktopAction action) {
    pending_.push_back(action);
}

void DesktopControls::Tick() {
    // A drag takes two frames: the press, then the move and release, which the ball reads.
    if (dragging_) {
        Input::QueuePointerMove(dragEnd_.x, dragEnd_.y);
        Input::QueuePointerUp(dragEnd_.x, dragEnd_.y);
        dragging_ = false;
        return;
    }
    if (pending_.empty()) return;
    // Each press becomes its drag at once: a lane change pressed during another waits in the ball, under
    // the same rule as a swipe.
    DesktopAction a = pending_.front();
    pending_.pop_front();
    Act(a);
}

void DesktopControls::Act(DesktopAction action) {
    GameManager* gm = GameManager::Instance();
    PlayerController* ball = PlayerController::Instance();
    if (!gm || !ball) return;
    GameState state = gm->GetGameState();
    if (action == DesktopAction::Pause) {
        if (state == GameState::Playing)
            gm->PauseGame();
        else if (state == GameState::Pause)
            gm->UnPauseGame();
        return;
    }
    // Before play a key starts the attempt, as the play button does.
    if (state == GameState::Prepare) {
        gm->PlayingGame();
        return;
    }
    if (state != GameState::Playing) return;
    Vector2 from{0.0f}, to{0.0f};
    const float h = static_cast<float>(Screen::height());
    if (action == DesktopAction::Left || action == DesktopAction::Right) {
        // The ball compares the sizes of the two ends' world x: keep both on one side of the middle.
        float s = action == DesktopAction::Left ? -1.0f : 1.0f;
        float x = ball->transform().position().x;
        float startX = std::abs(x) < 0.5f ? 0.1f * s : x;
        float py = h * 0.4f;
        from = {ScreenXFor(startX, py), py};
        to = {ScreenXFor(startX + 1.5f * s, py), py};
    } else if (action == DesktopAction::Jump) {
        float px = Screen::width() * 0.5f;
        float py0 = h * 0.35f;
        while (py0 < h * 0.6f && WorldAt(px, py0).y < 0.2f) py0 += 10.0f;
        float perPixel = WorldAt(px, py0 + 100.0f).y - WorldAt(px, py0).y;
        if (perPixel <= 0.0f) return;
        float dyWorld = kJumpVelocity / std::max(ball->jumpVelocity, 0.1f);
        from = {px, py0};
        to = {px, std::min(h - 1.0f, py0 + dyWorld / perPixel * 100.0f)};
    } else {
        return;
    }
    Input::QueuePointerDown(from.x, from.y);
    dragEnd_ = to;
    dragging_ = true;
}
