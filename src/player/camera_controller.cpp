/*
 * Records the camera's starting offsets from the ball, then eases its position each frame to
 * restore them while the game is in the Playing state. A separate timed glide recentres x and
 * returns to the starting height; it checks no game state, so both move the camera if they
 * overlap.
 */
#include "player/camera_controller.h"

#include <cmath>

#include "game_flow/game_manager.h"
#include "platform/core/runtime.h"
#include "player/player_controller.h"

using namespace platform;

void CameraController::Start() {
    Vector3 c = transform().position();
    Vector3 b =
        PlayerController::Instance() ? PlayerController::Instance()->transform().position() : Vector3(0.0f);
    originalZDistance = std::abs(std::abs(c.z) - std::abs(b.z));
    originalY = c.y;
    originalYDistance = c.y - b.y;
}

void CameraController::Update() {
    GameManager* gm = GameManager::Instance();
    PlayerController* ball = PlayerController::Instance();
    if (!gm || !ball || gm->GetGameState() != GameState::Playing) return;
    Vector3 c = transform().position();
    Vector3 b = ball->transform().position();
    Vector3 d = b - c;
    // The z correction is never negative: the camera never moves backward.
    Vector3 target =
        c + Vector3(d.x, originalYDistance - (c.y - b.y), std::abs(originalZDistance - std::abs(d.z)));
    // The target's y reduces to the ball's y plus the starting offset: offset 5 and ball at 3 give
    // 8, wherever the camera is. SmoothDamp carries velocity between frames.
    transform().SetPosition(SmoothDamp(c, target, velocity, smoothTime, Time::deltaTime()));
}

void CameraController::Move(float time) {
    StartSequence(Moving(time));
}

// A time of zero or less skips the loop and moves nothing.
Sequence CameraController::Moving(float time) {
    const Vector3 startPos = transform().position();
    const Vector3 endPos(0.0f, originalY, startPos.z);
    float t = 0;
    while (t < time) {
        // Advanced before the Lerp, so the last step reaches a ratio of at least 1.
        t += Time::deltaTime();
        transform().SetPosition(Lerp(startPos, endPos, t / time));
        co_await NextFrame{};
    }
}
