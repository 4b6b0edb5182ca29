#include "app/autoplay_planner.h"

#include <algorithm>
#include <cmath>

#include "app/level_checker.h"
#include "game_flow/game_manager.h"
#include "platform/core/runtime.h"
#include "player/player_controller.h"

using namespace platform;

namespace {
// How far the ball may be from where the written timeline has it before the timeline starts again (a
// window's frames are not all 1/60 s).
constexpr float kDrift = 1e-3f;

float LaneX(int lane) {
    return 2.0f * static_cast<float>(lane - 1);
}
}  // namespace

AutoplayPlanner::AutoplayPlanner() {
    plan_.reserve(256);
}

void AutoplayPlanner::Observe() {
    PlayerController* ball = PlayerController::Instance();
    GameManager* gm = GameManager::Instance();
    if (!ball || !gm || ball->GetPlayerState() != PlayerState::Living) {
        begun_ = false;
        return;
    }
    const float dt = Time::deltaTime() > 0.0f ? Time::deltaTime() : 1.0f / 60.0f;
    const Vector3 at = ball->transform().position();
    bool fresh = !begun_;
    if (begun_) {
        if (recorder_.Observe()) {
            stale_ = true;
            lastWrite_ = recorder_.frame();
        }
        fresh = std::abs(recorder_.ZAt(recorder_.frame()) - at.z) > kDrift;
        // A long run starts its timeline again now and then, between moves, so that what is written down
        // stays within the room made for it, however long the level.
        const bool between = busyUntil_ <= recorder_.frame() && at.y == 0.0f && !ball->IsMovingOnXAxis() &&
                             (next_ >= plan_.size() || plan_[next_].release >= recorder_.frame() + kReaction);
        if (recorder_.frame() > kLongestTimeline && between) fresh = true;
    }
    if (fresh) {
        // A new timeline from here: everything on the track now is written down afresh.
        recorder_.Begin(at.z, ball->MovingSpeed(), dt);
        recorder_.Observe(false);
        begun_ = stale_ = true;
        lastWrite_ = -kSettle;
        horizon_ = busyUntil_ = 0;
        planned_ = false;
        plan_.clear();
        next_ = 0;
        dt_ = dt;
    }
    const int now = recorder_.frame();
    // Where the next plan starts: when the ball is next free, from the move under way.
    const bool underWay = busyUntil_ > now;
    const int from = underWay ? busyUntil_ : now;
    if (!underWay && (at.y != 0.0f || ball->IsMovingOnXAxis())) return;  // not where it was meant to be yet
    const float x = underWay ? LaneX(busyLane_) : at.x;
    // A move whose release comes before a new plan could release one is kept: the plan is made after it.
    if (next_ < plan_.size() && plan_[next_].release < from + kReaction) return;
    const bool settled = now - lastWrite_ >= kSettle;
    // What was laid beyond the plan's end is planned for when the end comes near; before then only what
    // was laid where the plan goes (a tile filling itself) calls for a new plan.
    const bool nearEnd = horizon_ - from < kLookAhead;
    const bool inPlan = recorder_.newsFrom() <= recorder_.ZAt(horizon_);
    if (!planned_ || (stale_ && settled && (nearEnd || inPlan))) Replan(from, x);
}

void AutoplayPlanner::Replan(int from, float x) {
    line_search::Model model = level_checker::ExactModel();
    model.reaction = kReaction;
    model.fastest = std::min(kFastest, model.fastest);
    model.airJump = false;
    line_search::Ball b = level_checker::BallOfScreen();
    b.dt = dt_;
    ++plans_;
    next_ = 0;
    stale_ = false;
    const auto& track = recorder_.Track(0.0f);
    horizon_ = track.frames() - 1;
    recorder_.ClearNews();
    // A plan that finds no line still holds until there is more track to go on.
    search_.Run(track, b, model, from, x, &plan_);
    planned_ = true;
}

AutoplayPlanner::Decision AutoplayPlanner::Plan(int releaseDelay) {
    Decision none;
    if (!begun_ || next_ >= plan_.size()) return none;
    const int now = recorder_.frame();
    const line_search::Move& m = plan_[next_];
    // A move that can no longer be released in time: the next frame plans anew.
    if (m.release < now + releaseDelay) {
        plan_.clear();
        next_ = 0;
        planned_ = false;
        return none;
    }
    if (m.release != now + releaseDelay) return none;
    ++next_;
    busyUntil_ = m.freeAt;
    busyLane_ = m.freeLane;
    switch (m.kind) {
        case line_search::MoveKind::Left:
            return {Move::Left, 0};
        case line_search::MoveKind::Right:
            return {Move::Right, 0};
        case line_search::MoveKind::Jump:
            return {Move::Jump, m.speed};
    }
    return none;
}
