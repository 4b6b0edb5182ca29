#include "app/autoplay.h"

#include <cmath>
#include <utility>

#include "game_flow/game_manager.h"
#include "game_flow/layers.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "player/player_controller.h"

using namespace platform;

namespace {
constexpr float kMaxTakeoff = 33.0f;  // stay under the ball's cap so the drag decides the speed

Vector3 WorldAt(float px, float py) {
    Camera* cam = Camera::main();
    return cam ? cam->ScreenToWorldPoint({px, py, 10.0f}) : Vector3(px, py, 10.0f);
}

// Screen x whose world point at the ball's measuring depth has world x `wx`.
float ScreenXFor(float wx, float py) {
    float w = static_cast<float>(Screen::width());
    float x0 = WorldAt(0, py).x, x1 = WorldAt(w, py).x;
    if (x1 == x0) return w * 0.5f;
    return std::clamp((wx - x0) / (x1 - x0) * w, 1.0f, w - 1.0f);
}
}  // namespace

void AutoplayDriver::StartDrag(Vector2 from, Vector2 to) {
    Input::QueuePointerDown(from.x, from.y);
    drag_ = {true, from, to, kDragFrames};
}

void AutoplayDriver::Tick() {
    // A drag in progress finishes first: the ball reads it at release.
    if (drag_.active) {
        if (--drag_.framesLeft <= 0) {
            Input::QueuePointerMove(drag_.to.x, drag_.to.y);
            Input::QueuePointerUp(drag_.to.x, drag_.to.y);
            drag_.active = false;
        }
        return;
    }
    Camera* cam = Camera::main();
    const float cameraY = cam ? cam->transform().position().y : 0.0f;
    cameraRise_ = cameraY - std::exchange(lastCameraY_, cameraY);
    GameManager* gm = GameManager::Instance();
    PlayerController* ball = PlayerController::Instance();
    if (!gm || !ball) return;
    // No home menu yet: start the attempt the way its play button will.
    if (gm->GetGameState() == GameState::Prepare) {
        gm->PlayingGame();
        return;
    }
    if (gm->GetGameState() != GameState::Playing || ball->GetPlayerState() != PlayerState::Living) return;
    // Moves start from the ground with the ball in its lane.
    if (ball->transform().position().y != 0.0f || ball->IsMovingOnXAxis()) return;
    const AutoplayPlanner::Decision d = planner_.Plan(kDragFrames + 1);
    switch (d.move) {
        case AutoplayPlanner::Move::None:
            break;
        case AutoplayPlanner::Move::Left:
        case AutoplayPlanner::Move::Right:
            PlanLaneChange(ball->transform().position().x, d.move == AutoplayPlanner::Move::Left ? -1 : 1);
            break;
        case AutoplayPlanner::Move::Jump:
            PlanJump(d.jumpSpeed);
            break;
    }
}

void AutoplayDriver::PlanJump(float takeoffSpeed) {
    PlayerController* ball = PlayerController::Instance();
    const float v = std::min(takeoffSpeed, kMaxTakeoff);
    float dyWorld = v / ball->jumpVelocity;
    // The ball measures the drag against the camera of each end's frame: a camera still settling after a
    // landing moves the release point with it.
    dyWorld -= cameraRise_ * kDragFrames;
    float h = static_cast<float>(Screen::height());
    float px = Screen::width() * 0.5f;
    // Start where the world point is clearly above 0, so the measure of absolute values is the drag.
    float py0 = h * 0.35f;
    while (py0 < h * 0.6f && WorldAt(px, py0).y < 0.2f) py0 += 10.0f;
    // The screen's mapping to the world is not linear in y: find the end of the drag by halving.
    const float y0 = WorldAt(px, py0).y;
    float lo = py0, hi = h - 1.0f;
    if (WorldAt(px, hi).y - y0 < dyWorld) return;
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        (WorldAt(px, mid).y - y0 < dyWorld ? lo : hi) = mid;
    }
    const float py1 = hi;
    StartDrag({px, py0}, {px, py1});
    ++jumps_;
}

void AutoplayDriver::PlanLaneChange(float fromX, int direction) {
    // Keep both ends of the drag on the same side of x = 0: the ball measures absolute values.
    float s = static_cast<float>(direction);
    float startX = std::abs(fromX) < 0.5f ? 0.1f * s : fromX;
    float endX = startX + 1.5f * s;
    float py = Screen::height() * 0.4f;
    StartDrag({ScreenXFor(startX, py), py}, {ScreenXFor(endX, py), py});
    ++laneChanges_;
}
