#include "app/autoplay_planner.h"

#include <algorithm>
#include <cmath>

#include "game_flow/layers.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "player/item_controller.h"
#include "player/obstacle_controller.h"
#include "player/player_controller.h"

using namespace platform;

namespace {
// How close the ball's probes come to an obstacle. Every probe is as long as half the height of the ball's
// bounds and 0.1: a rolling ball's box grows to 1.41 of its diameter, so up to 0.81 from the centre, ahead,
// below and to the sides; a little more keeps clear of rounding and of the drag's aim.
constexpr float kProbe = 0.81f;
constexpr float kReachX = kProbe + 0.08f;
constexpr float kReachAhead = kProbe + 0.15f;
constexpr float kReachBelow = kProbe + 0.12f;
constexpr float kBehind = 0.15f;
constexpr float kEdge = 0.08f;  // how close to a gap's edge the ball may roll

// Small costs, so that of two safe lines the calmer one wins.
constexpr float kLaneCost = 0.3f;
constexpr float kJumpCost = 1.2f;
constexpr float kCoinValue = 1.0f;
constexpr float kMagnetValue = 3.0f;

int LaneIndex(float x) {
    return std::clamp(static_cast<int>(std::lround(x / 2.0f)) + 1, 0, 2);
}
float LaneX(int index) {
    return 2.0f * static_cast<float>(index - 1);
}
}  // namespace

void AutoplayPlanner::Look(const Ball& ball, int frames) {
    ball_ = ball;
    ground_.clear();
    obstacles_.clear();
    slides_.clear();
    items_.clear();
    wallZ_ = 1e30f;
    const float nearZ = ball.z - 2.0f;
    const float farZ = BallZ(frames) + 3.0f;
    float ballRadius = 0.5f;
    if (auto* pc = PlayerController::Instance(); pc && pc->sphereCollider)
        ballRadius = pc->sphereCollider->worldRadius();

    Runtime::Get().ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        if (o.layer == layers::Ground || o.layer == layers::Obstacle || o.tag == "EndWall") {
            auto* box = o.GetComponent<BoxCollider>();
            if (!box || !box->enabled()) return;
            const Bounds b = box->bounds();
            if (b.max().z < nearZ || b.min().z > farZ) return;
            if (o.tag == "EndWall") {
                wallZ_ = std::min(wallZ_, b.min().z);
            } else if (o.layer == layers::Ground) {
                ground_.push_back({b.min(), b.max()});
            } else if (o.tag == "Finish") {
                Obstacle obstacle{{b.min(), b.max()}};
                if (auto* oc = o.GetComponent<ObstacleController>(); oc && oc->IsSliding()) {
                    const float x0 = o.transform().position().x;
                    obstacle.slideFrom = slides_.size();
                    obstacle.slideFrames = static_cast<std::size_t>(frames) + 1;
                    for (int f = 0; f <= frames; ++f)
                        slides_.push_back(oc->PositionAfter(std::max(0, f - 1), ball.dt).x - x0);
                }
                obstacles_.push_back(obstacle);
            }
        } else if (o.layer == layers::Item) {
            auto* item = o.GetComponent<ItemController>();
            auto* sphere = o.GetComponent<SphereCollider>();
            if (!item || !sphere) return;
            const Vector3 c = sphere->worldCenter();
            if (c.z < nearZ || c.z > farZ) return;
            const bool coin = item->itemType == ItemType::COIN;
            float value = coin ? kCoinValue : (ball.magnetMode ? 0.1f : kMagnetValue);
            items_.push_back({c, sphere->worldRadius() + ballRadius - 0.1f, value});
        }
    });
}

bool AutoplayPlanner::GroundAt(float x, float z) const {
    for (const Box& g : ground_)
        if (x >= g.lo.x && x <= g.hi.x && z >= g.lo.z && z <= g.hi.z && g.hi.y >= -kProbe && g.hi.y <= 0.0f)
            return true;
    return false;
}

bool AutoplayPlanner::GroundUnder(float x, float z) const {
    // A little either side, so an edge is not cut fine; tiles meet end to end.
    return GroundAt(x, z - kEdge) && GroundAt(x, z + kEdge);
}

bool AutoplayPlanner::Safe(int frame, float x, float y) const {
    const float z = BallZ(frame);
    if (z + kProbe >= wallZ_) return true;
    for (const Obstacle& o : obstacles_) {
        if (z < o.box.lo.z - kReachAhead || z > o.box.hi.z + kBehind) continue;
        if (y > o.box.hi.y + kReachBelow) continue;
        const float shift =
            o.slideFrames == 0
                ? 0.0f
                : slides_[o.slideFrom + std::min(o.slideFrames - 1, static_cast<std::size_t>(frame))];
        if (x >= o.box.lo.x + shift - kReachX && x <= o.box.hi.x + shift + kReachX) return false;
    }
    return true;
}

float AutoplayPlanner::ItemsTouched(int frame, float x, float y) const {
    const Vector3 p(x, y, BallZ(frame));
    float value = 0;
    for (const Item& item : items_) {
        const Vector3 d = item.centre - p;
        if (glm::dot(d, d) < item.reach * item.reach) value += item.value;
    }
    return value;
}

float AutoplayPlanner::Stay(int frame, float lane, int& end) const {
    end = frame + 1;
    if (BallZ(end) + kProbe >= wallZ_) {
        end = kHorizon;
        return 0;
    }
    if (!Safe(end, lane, 0) || !GroundUnder(lane, BallZ(end))) return kDead;
    return ItemsTouched(end, lane, 0);
}

float AutoplayPlanner::LaneChange(int frame, float lane, float dir, int& end) const {
    const float target = lane + 2.0f * dir;
    end = frame + laneFrames_ + 1;
    if (target < -2.0f || target > 2.0f) return kDead;
    float value = -kLaneCost, t = 0;
    for (int i = 1; i <= laneFrames_ + 1; ++i) {
        const int f = frame + i;
        if (BallZ(f) + kProbe >= wallZ_) {
            end = kHorizon;
            return value;
        }
        if (i <= laneFrames_) t += ball_.dt;
        const float x = Lerp(lane, target, ball_.turnTime > 0 ? t / ball_.turnTime : 1.0f);
        if (!Safe(f, x, 0) || !GroundUnder(x, BallZ(f))) return kDead;
        value += ItemsTouched(f, x, 0);
    }
    return Settle(target, value, end);
}

float AutoplayPlanner::Jump(int frame, float lane, std::size_t kind, int& end) const {
    // The drag gives the take-off speed only roughly: the jump must also hold a little slower or faster.
    float value = -kJumpCost;
    for (std::size_t variant = 0; variant < 3; ++variant) {
        const std::vector<float>& heights = jumps_[kind * 3 + variant];
        const bool nominal = variant == 0;
        if (nominal) end = frame + static_cast<int>(heights.size());
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const int f = frame + 1 + static_cast<int>(i);
            if (BallZ(f) + kProbe >= wallZ_) {
                if (nominal) end = kHorizon;
                break;
            }
            const float h = heights[i];
            if (!Safe(f, lane, h)) return kDead;
            // Only the landing needs ground: over a gap the ball is still in the air.
            if (h == 0.0f && !GroundUnder(lane, BallZ(f))) return kDead;
            if (nominal) value += ItemsTouched(f, lane, h);
        }
    }
    if (end >= kHorizon) return value;
    return Settle(lane, value, end);
}

float AutoplayPlanner::Settle(float lane, float value, int& end) const {
    // The next drag is begun only once the ball is free again: its release comes that much later.
    for (int i = 0; i < later_; ++i) {
        int next = 0;
        const float v = Stay(end, lane, next);
        if (v <= kDead * 0.5f) return kDead;
        value += v;
        end = next;
        if (end >= kHorizon) break;
    }
    return value;
}

AutoplayPlanner::AutoplayPlanner() {
    // Far more than a level lays ahead of the ball at once.
    constexpr std::size_t kMostThings = 256, kMostSliding = 64;
    ground_.reserve(kMostThings);
    obstacles_.reserve(kMostThings);
    items_.reserve(kMostThings);
    slides_.reserve(kMostSliding * (kHorizon + kMostJumpFrames + 2));
    jumps_.resize(std::size(kJumpSpeeds) * 3);
    for (auto& heights : jumps_) heights.reserve(kMostJumpFrames);
    value_.reserve(static_cast<std::size_t>(kHorizon) * 3);
    best_.reserve(static_cast<std::size_t>(kHorizon) * 3);
}

AutoplayPlanner::Decision AutoplayPlanner::Plan(int releaseDelay, int laterDelay) {
    Decision none;
    PlayerController* pc = PlayerController::Instance();
    if (!pc) return none;
    const float dt = Time::deltaTime() > 0.0f ? Time::deltaTime() : 1.0f / 60.0f;
    const Vector3 pos = pc->transform().position();
    const Ball ball{
        pos.x, pos.y, pos.z, pc->MovingSpeed(), pc->TurnTime(), pc->fallingSpeed, dt, pc->IsOnMagnetMode()};

    // The ball's own motion: a lane change holds it for as many frames as its timer needs, a jump until the
    // frame it is back at height 0.
    laneFrames_ = 0;
    for (float t = 0; t < ball.turnTime; t += dt) ++laneFrames_;
    jumps_.resize(std::size(kJumpSpeeds) * 3);
    int longest = laneFrames_ + 1;
    std::size_t kind = 0;
    for (float speed : kJumpSpeeds)
        for (float v0 : {speed, speed * 0.96f, speed * 1.04f}) {
            std::vector<float>& heights = jumps_[kind++];
            heights.clear();
            float v = v0, h = 0;
            do {
                v = v > ball.gravity ? v + ball.gravity * dt : ball.gravity;
                h = std::max(0.0f, h + v * dt + 0.5f * ball.gravity * dt * dt);
                heights.push_back(h);
            } while (h > 0.0f && heights.size() < kMostJumpFrames);
            longest = std::max(longest, static_cast<int>(heights.size()));
        }
    const int frames = kHorizon + longest + 1;
    Look(ball, frames);

    const int first = std::max(0, releaseDelay - 1);
    later_ = std::max(0, laterDelay - 1);
    value_.assign(static_cast<std::size_t>(kHorizon) * 3, 0.0f);
    best_.assign(static_cast<std::size_t>(kHorizon) * 3, Decision{});
    for (int s = kHorizon - 1; s >= first; --s) {
        for (int l = 0; l < 3; ++l) {
            const float lane = LaneX(l);
            int end = 0;
            float bestValue = kDead;
            Decision bestMove;
            auto consider = [&](float v, Decision d) {
                if (v <= kDead * 0.5f) return;
                v += Value(end, LaneIndex(d.move == Move::Left    ? lane - 2.0f
                                          : d.move == Move::Right ? lane + 2.0f
                                                                  : lane));
                if (v > bestValue) {
                    bestValue = v;
                    bestMove = d;
                }
            };
            consider(Stay(s, lane, end), {Move::None, 0});
            consider(LaneChange(s, lane, -1.0f, end), {Move::Left, 0});
            consider(LaneChange(s, lane, 1.0f, end), {Move::Right, 0});
            // Jumps only where nothing on the ground lives on: they cost coins and are long to check.
            if (bestValue <= kDead * 0.5f) {
                for (std::size_t k = 0; k < std::size(kJumpSpeeds); ++k) {
                    const float v = Jump(s, lane, k, end);
                    consider(v, {Move::Jump, kJumpSpeeds[k]});
                }
            }
            value_[static_cast<std::size_t>(s * 3 + l)] = bestValue;
            best_[static_cast<std::size_t>(s * 3 + l)] = bestMove;
        }
    }
    const int l = LaneIndex(ball.x);
    // The frames before the drag's release roll on in this lane whatever is decided.
    for (int f = 0; f < first; ++f) {
        int end = 0;
        if (Stay(f, LaneX(l), end) <= kDead * 0.5f) return none;
    }
    return best_[static_cast<std::size_t>(first * 3 + l)];
}

float AutoplayPlanner::Value(int frame, int laneIndex) const {
    if (frame >= kHorizon) return 0;
    return value_[static_cast<std::size_t>(frame * 3 + laneIndex)];
}
