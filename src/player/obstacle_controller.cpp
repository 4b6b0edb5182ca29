#include "player/obstacle_controller.h"

#include <cmath>

#include "game_flow/game_manager.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"

using namespace platform;

namespace {
bool Paused() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->GetGameState() == GameState::Pause;
}
}  // namespace

Vector3 ObstacleController::GetSize() {
    if (!meshRender) meshRender = gameObject().GetComponentInChildren<MeshRenderer>(true);
    return meshRender ? meshRender->bounds().size : Vector3(0.0f);
}

void ObstacleController::OnEnable() {
    sliding = false;
    ++activations;
    motionDrawn = false;
    StartSequence(Moving());
}

Sequence ObstacleController::Moving() {
    // The tile moves and scales the obstacle in the frame it switches it on: its resting place is known
    // one frame later.
    co_await NextFrame{};
    GameManager* gm = GameManager::Instance();
    if (!gm) co_return;
    const LevelData& level = gm->CurrentLevelData();
    motionDrawn = true;
    if (Random::value() > level.ObstacleData.MovingObstacleFrequency) co_return;

    startPos = transform().position();
    // One lane over, inward from an outer lane.
    const float k = std::round(startPos.x);
    float dirX;
    if (k == -2.0f)
        dirX = 1.0f;
    else if (k == 2.0f)
        dirX = -1.0f;
    else
        dirX = Random::value() <= 0.5f ? 1.0f : -1.0f;
    endPos = startPos + Vector3(dirX * 2.0f, 0.0f, 0.0f);

    const auto& types = level.ObstacleMovingTypes;
    const int count = types ? static_cast<int>(types->size()) : 0;
    // The table lists kinds for every row that lets obstacles slide; a zero chance can still let an
    // exact 0 through, and then the plain curve stands in.
    lerpType = count > 0 ? (*types)[static_cast<std::size_t>(Random::Range(0, count))] : LerpType::Liner;
    const float speed =
        Random::Range(level.ObstacleData.MinObstacleMovingSpeed, level.ObstacleData.MaxObstacleMovingSpeed);
    // No speed, no slide: a leg would never end.
    if (!(speed > 0.0f)) co_return;
    movingTime = Distance(startPos, endPos) / speed;
    sliding = true;

    for (back = false;; back = !back) {
        t2 = 0;
        while (t2 < movingTime) {
            while (Paused()) co_await NextFrame{};
            t2 += Time::deltaTime();
            transform().SetPosition(LegPosition(back, t2));
            co_await NextFrame{};
        }
    }
}

Vector3 ObstacleController::LegPosition(bool onWayBack, float t) const {
    const Vector3& from = onWayBack ? endPos : startPos;
    const Vector3& to = onWayBack ? startPos : endPos;
    // Lerp clamps: the elastic kinds overshoot, the obstacle never leaves its two lanes.
    return Lerp(from, to, EasyType::MatchedLerpType(lerpType, t / movingTime));
}

Vector3 ObstacleController::PositionAfter(int frames, float dt) const {
    if (!sliding) return transform().position();
    // The legs step as the sequence steps them: a leg ends on the first step past its time.
    bool onWayBack = back;
    float t = t2;
    for (int i = 0; i < frames; ++i) {
        if (t >= movingTime) {
            onWayBack = !onWayBack;
            t = 0;
        }
        t += dt;
    }
    return frames > 0 ? LegPosition(onWayBack, t) : transform().position();
}
