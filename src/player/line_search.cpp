#include "player/line_search.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "player/ball_motion.h"

using namespace platform;
using ball_rules::Contact;

namespace line_search {

namespace {
constexpr float kLongBox = 10.0f;  // deeper than any tile: looked at by every probe
constexpr int kLanes = 3;
// How soon a jump must come up on the ball's lane for a plan to change lane instead, where it can.
constexpr int kSwitchAhead = 45;

float LaneX(int lane) {
    return 2.0f * static_cast<float>(lane - 1);
}
int LaneOf(float x) {
    return std::clamp(static_cast<int>(std::lround(x / 2.0f)) + 1, 0, kLanes - 1);
}
}  // namespace

void Track::Clear() {
    z.clear();
    boxes.clear();
    slides.clear();
    slideX.clear();
}

void Track::Reserve(std::size_t n) {
    order_.reserve(n);
    long_.reserve(16);
    loZ_.reserve(n);
}

void Track::Prepare() {
    order_.clear();
    long_.clear();
    loZ_.clear();
    deepest_ = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const float depth = boxes[i].bounds.size.z;
        if (depth > kLongBox)
            long_.push_back(i);
        else
            order_.push_back(i), deepest_ = std::max(deepest_, depth);
    }
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return boxes[a].bounds.min().z < boxes[b].bounds.min().z;
    });
    for (std::size_t i : order_) loZ_.push_back(boxes[i].bounds.min().z);
}

Contact Track::Probe(const Vector3& origin, const Vector3& direction, float length, int frame) const {
    // As the ball's probe does it (Physics::Raycast, solid boxes holding the origin met at once): the
    // nearest box, the older of two equally near.
    const Vector3 dir = Normalize(direction);
    float best = length;
    const Box* hit = nullptr;
    // Only boxes whose depth along z can reach the ray's.
    const float reach = std::max(0.0f, dir.z) * length;
    const float near = origin.z - 0.01f, to = origin.z + reach + 0.01f;
    auto consider = [&](const Box& b) {
        if (b.bounds.center.z + b.bounds.size.z * 0.5f < near ||
            b.bounds.center.z - b.bounds.size.z * 0.5f > to)
            return;
        Bounds bounds = b.bounds;
        if (b.slide >= 0) {
            const Slide& s = slides[static_cast<std::size_t>(b.slide)];
            const int i = std::clamp(frame - s.from, 0, s.count - 1);
            bounds.center.x = slideX[s.offset + static_cast<std::size_t>(i)];
        }
        float t = Physics::CastBox(bounds, origin, dir, best);
        if (t == Collider::kInside) t = 0.0f;
        if (t < 0.0f || t > best) return;
        if (hit && t == best && b.id > hit->id) return;
        best = t;
        hit = &b;
    };
    for (std::size_t i : long_) consider(boxes[i]);
    const float from = origin.z - deepest_ - 0.01f;
    auto first = std::lower_bound(loZ_.begin(), loZ_.end(), from);
    for (auto it = first; it != loZ_.end() && *it <= to; ++it)
        consider(boxes[order_[static_cast<std::size_t>(it - loZ_.begin())]]);
    return hit ? hit->kind : Contact::None;
}

struct Search::State {
    float x = 0;
    ball_rules::LaneMove move;
    bool moving = false;
    ball_motion::Fall fall;
};

Search::Search() {
    // Room for a search of a few thousand frames, so that planning during play allocates nothing.
    constexpr std::size_t kCells = 4096 * kLanes, kVariants = 32;
    speeds_.reserve(16);
    flight_.reserve(16);
    good_.reserve(kCells);
    rollDeath_.reserve(kCells);
    nextMove_.reserve(kCells);
    chosen_.reserve(kCells);
    dead_.reserve(kCells);
    knownEnd_.reserve(kCells * kVariants);
    knownFrame_.reserve(kCells * kVariants);
    knownLane_.reserve(kCells * kVariants);
}

// One frame of the ball as it plays it: the release read in its update (a lane change's first step comes
// at once), the vertical step, the forward move and the probes; then the sequences, where the obstacles
// slide first (they began long before) and a running lane change takes its next step.
Search::End Search::Frame(State& s, int k, int release, float speed, bool swiped) const {
    const Track& t = *track_;
    const float dt = ball_.dt, turn = ball_.turnTime, L = ball_.probeLength;
    const float zPrev = t.z[static_cast<std::size_t>(k)], zNew = t.z[static_cast<std::size_t>(k) + 1];
    const float hPrev = s.fall.Height(ball_.gravity);
    auto probeBefore = [&](const Vector3& o, const Vector3& d, float len) { return t.Probe(o, d, len, k); };
    auto probeAfter = [&](const Vector3& o, const Vector3& d, float len) {
        return t.Probe(o, d, len, k + 1);
    };
    bool startedNow = false;
    if (release == 1 || release == 2) {
        if (!s.moving) {
            s.move = ball_rules::LaneMove::Toward(s.x, release == 1 ? -1.0f : 1.0f);
            s.moving = startedNow = true;
            if (s.move.Running(turn)) {
                s.x = s.move.Step(dt, turn);
                if (ball_rules::SideProbes(probeBefore, {s.x, hPrev, zPrev}, s.move.Side(), L) ==
                    Contact::Obstacle)
                    return End::Dies;
            }
        }
    } else if (release == 3 && (hPrev == 0.0f || swiped)) {
        s.fall.state.speed = speed;
    }
    s.fall.Advance(ball_.gravity, dt);
    const float h = s.fall.Height(ball_.gravity);
    switch (ball_rules::RollProbes(probeBefore, {s.x, hPrev, zPrev}, {s.x, h, zNew}, h, L)) {
        case ball_rules::Roll::On:
            break;
        case ball_rules::Roll::Falls:
        case ball_rules::Roll::HitsObstacle:
            return End::Dies;
        case ball_rules::Roll::ReachesWall:
            return End::Passes;
    }
    if (s.moving && !startedNow) {
        if (s.move.Running(turn)) {
            s.x = s.move.Step(dt, turn);
            if (ball_rules::SideProbes(probeAfter, {s.x, h, zNew}, s.move.Side(), L) == Contact::Obstacle)
                return End::Dies;
        } else {
            s.moving = false;
        }
    }
    return End::Free;
}

Search::Outcome Search::Simulate(int from, int lane, const Move& m) const {
    State s;
    s.x = LaneX(lane);
    s.fall.state = {0.0f, ball_.gravity};
    int k = from;
    const int releaseKind = m.kind == MoveKind::Left ? 1 : m.kind == MoveKind::Right ? 2 : 3;
    auto step = [&](int release, float speed, bool swiped) {
        const End e = Frame(s, k, release, speed, swiped);
        ++k;
        return e;
    };
    // Rolling on until the release.
    while (k + 1 < m.release) {
        if (k >= last_) return {End::Passes, k, lane};
        const End e = step(0, 0, false);
        if (e != End::Free) return {e, k, lane};
    }
    if (k >= last_) return {End::Passes, k, lane};
    End e = step(releaseKind, m.speed, false);
    if (e != End::Free) return {e, k, lane};
    // Until the ball is free again: back on the ground, the lane change over.
    for (;;) {
        const bool grounded = s.fall.Height(ball_.gravity) == 0.0f;
        if (grounded && !s.moving && (m.airRelease < 0 || k >= m.airRelease))
            return {End::Free, k, LaneOf(s.x)};
        if (grounded && m.airRelease >= 0 && k + 1 <= m.airRelease) return {End::Dies, k, lane};
        if (k >= last_) return {End::Passes, k, lane};
        const bool air = k + 1 == m.airRelease;
        e = step(air ? 3 : 0, air ? m.airSpeed : 0.0f, air);
        if (e != End::Free) return {e, k, lane};
    }
}

Search::Outcome Search::MoveFrom(int from, int lane, const Move& m, int variant) {
    const std::size_t at = Cell(from, lane);
    if (rollDeath_[at] < m.release) return {End::Dies, rollDeath_[at], lane};
    if (variant < 0 || m.release < 1 || m.release > last_) return Simulate(from, lane, m);
    const std::size_t key =
        Cell(m.release, lane) * static_cast<std::size_t>(variants_) + static_cast<std::size_t>(variant);
    if (knownEnd_[key] == 0) {
        const Outcome o = Simulate(m.release - 1, lane, m);
        knownEnd_[key] = static_cast<uint8_t>(static_cast<int>(o.end) + 1);
        knownFrame_[key] = o.frame;
        knownLane_[key] = static_cast<int8_t>(o.lane);
    }
    return {static_cast<End>(knownEnd_[key] - 1), knownFrame_[key], knownLane_[key]};
}

bool Search::Good(int frame, int lane) const {
    if (frame >= last_) return true;
    return good_[Cell(frame, lane)] != 0;
}

bool Search::RobustlyGood(int from, int lane, const Move& nominal, int speedIndex) {
    // Variants: the two lane changes, then each take-off speed as meant, weaker and stronger.
    auto ok = [&](const Move& m, int factor) {
        int variant = -1;
        if (m.airRelease < 0)
            variant = m.kind == MoveKind::Left    ? 0
                      : m.kind == MoveKind::Right ? 1
                                                  : 2 + speedIndex * 3 + factor;
        const Outcome o = MoveFrom(from, lane, m, variant);
        return o.end == End::Passes || (o.end == End::Free && Good(o.frame, o.lane));
    };
    if (!ok(nominal, 2)) return false;
    const int T = model_.timing;
    const float sigma = nominal.kind == MoveKind::Jump ? model_.strength : 0.0f;
    if (T == 0 && sigma == 0.0f) return true;
    // The extremes first: they fail most often.
    const float factors[] = {1.0f - sigma, 1.0f + sigma, 1.0f};
    for (int pass = 0; pass < 2; ++pass) {
        for (int e = -T; e <= T; ++e) {
            const bool edge = e == -T || e == T;
            if ((pass == 0) != edge) continue;
            for (int fi = 0; fi < 3; ++fi) {
                const float f = factors[fi];
                if (e == 0 && fi == 2) continue;
                if (sigma == 0.0f && fi != 2) continue;
                Move m = nominal;
                m.release += e;
                m.speed = std::min(nominal.speed * f, ball_.maxTakeoff);
                if (!ok(m, fi)) return false;
            }
        }
    }
    return true;
}

bool Search::TryMoves(int from, int lane, Move& chosen) {
    const int release = from + model_.reaction + model_.timing;
    for (MoveKind kind : {MoveKind::Left, MoveKind::Right}) {
        const int to = lane + (kind == MoveKind::Left ? -1 : 1);
        if (to < 0 || to >= kLanes) continue;
        Move m{release, kind, 0, -1, 0};
        if (RobustlyGood(from, lane, m, 0)) {
            chosen = m;
            return true;
        }
    }
    const int rolledTo = rollDeath_[Cell(from, lane)];
    for (std::size_t i = 0; i < speeds_.size(); ++i) {
        // A jump that lands where the roll would still be going is no better than rolling.
        if (release + flight_[i] < rolledTo) continue;
        Move m{release, MoveKind::Jump, speeds_[i], -1, 0};
        if (RobustlyGood(from, lane, m, static_cast<int>(i))) {
            chosen = m;
            return true;
        }
    }
    if (!model_.airJump) return false;
    // An air jump, for what one jump does not clear: from a strong jump, at a few moments of its flight.
    for (std::size_t i = 0; i < speeds_.size(); ++i) {
        if (speeds_[i] < 15.0f) continue;
        for (int d = 3; d < flight_[i]; d += 4) {
            for (float v2 : {15.0f, 25.0f, 35.0f}) {
                if (v2 > model_.fastest) continue;
                Move m{release, MoveKind::Jump, speeds_[i], release + d, v2};
                if (RobustlyGood(from, lane, m, static_cast<int>(i))) {
                    chosen = m;
                    return true;
                }
            }
        }
    }
    return false;
}

Result Search::Run(const Track& track, const Ball& ball, const Model& model, int start, float startX,
                   std::vector<Move>* plan) {
    track_ = &track;
    base_ = start;
    ball_ = ball;
    model_ = model;
    last_ = track.frames() - 1;
    Result result;
    if (plan) plan->clear();
    if (start >= last_) {
        result.passable = true;
        return result;
    }
    speeds_.clear();
    flight_.clear();
    for (float v : {4.0f, 7.0f, 10.0f, 13.0f, 16.0f, 20.0f, 24.0f, 29.0f, 35.0f})
        if (v >= model.lowest && v < model.fastest) speeds_.push_back(v);
    speeds_.push_back(model.fastest);
    int longest = 0;
    for (float v : speeds_) {
        ball_motion::Fall f;
        f.state = {0.0f, v};
        int n = 0;
        do {
            f.Advance(ball.gravity, ball.dt);
            ++n;
        } while (f.Height(ball.gravity) > 0.0f && n < 10000);
        flight_.push_back(n);
        longest = std::max(longest, n);
    }
    int turnFrames = 0;
    for (float t = 0; t < ball.turnTime && turnFrames < 10000; t += ball.dt) ++turnFrames;
    // No line can leap a stretch longer than its longest move: where every lane is lost for that long,
    // everything before it is lost too.
    const int span = model.reaction + 2 * model.timing + longest * (model.airJump ? 3 : 1) + turnFrames + 2;

    const std::size_t cells = static_cast<std::size_t>(last_ + 1 - start) * kLanes;
    variants_ = 2 + static_cast<int>(speeds_.size()) * 3;
    knownEnd_.assign(cells * static_cast<std::size_t>(variants_), 0);
    knownFrame_.resize(knownEnd_.size());
    knownLane_.resize(knownEnd_.size());
    good_.assign(cells, 0);
    rollDeath_.assign(cells, last_ + 1);
    chosen_.assign(cells, Move{-1, MoveKind::Jump, 0, -1, 0});
    for (int l = 0; l < kLanes; ++l) good_[Cell(last_, l)] = 1;
    // How a roll from each frame and lane goes in the frame after it.
    dead_.assign(cells, 0);
    for (int k = start; k < last_; ++k)
        for (int l = 0; l < kLanes; ++l) {
            State s;
            s.x = LaneX(l);
            s.fall.state = {0.0f, ball.gravity};
            dead_[Cell(k, l)] = static_cast<uint8_t>(Frame(s, k, 0, 0, false));
        }
    int lostRun = 0;
    bool cut = false;
    for (int k = last_ - 1; k >= start; --k) {
        bool any = false;
        for (int l = 0; l < kLanes; ++l) {
            const std::size_t at = Cell(k, l);
            const End e = static_cast<End>(dead_[at]);
            bool good = false;
            if (e == End::Passes) {
                good = true;
                rollDeath_[at] = last_ + 1;
            } else if (e == End::Dies) {
                rollDeath_[at] = k + 1;
            } else {
                rollDeath_[at] = rollDeath_[at + kLanes];
                good = good_[at + kLanes] != 0;
            }
            // Where a ball rolling in from the frame before dies, no ball is free on the ground: no move
            // starts there.
            if (!good && !(k > start && static_cast<End>(dead_[at - kLanes]) == End::Dies))
                good = TryMoves(k, l, chosen_[at]);
            good_[at] = good ? 1 : 0;
            any = any || good;
        }
        if (any) {
            lostRun = 0;
        } else {
            if (++lostRun > span) {
                cut = true;
                break;
            }
        }
    }
    const int lane = LaneOf(startX);
    result.passable = !cut && Good(start, lane);
    if (!result.passable) {
        // Where the lines that pass begin: the ball cannot get there from the start.
        int at = start;
        while (at < last_ && !(good_[Cell(at, 0)] || good_[Cell(at, 1)] || good_[Cell(at, 2)])) ++at;
        result.stuckZ = track.z[static_cast<std::size_t>(at)];
        return result;
    }
    if (plan) {
        // The frame of the next move a roll on from each frame and lane comes to (last_: none).
        nextMove_.assign(good_.size(), last_);
        for (int k = last_ - 1; k >= start; --k)
            for (int l = 0; l < kLanes; ++l)
                nextMove_[Cell(k, l)] = chosen_[Cell(k, l)].release >= 0 ? k : nextMove_[Cell(k + 1, l)];
        int k = start, l = lane;
        while (k < last_) {
            Move m = chosen_[Cell(k, l)];
            // A jump coming up soon on this lane: a lane change now that still leads on is the calmer line
            // (the ball stays on the ground, and it commits to less of the track it has not seen yet).
            const int ahead = nextMove_[Cell(k, l)];
            if (m.release < 0 && ahead < last_ && ahead - k <= kSwitchAhead &&
                chosen_[Cell(ahead, l)].kind == MoveKind::Jump) {
                const int release = k + model_.reaction + model_.timing;
                for (MoveKind kind : {MoveKind::Left, MoveKind::Right}) {
                    const int to = l + (kind == MoveKind::Left ? -1 : 1);
                    if (to < 0 || to >= kLanes) continue;
                    const Move change{release, kind, 0, -1, 0};
                    if (RobustlyGood(k, l, change, 0)) {
                        m = change;
                        break;
                    }
                }
            }
            if (m.release < 0) {
                ++k;
                continue;
            }
            const Outcome o = Simulate(k, l, m);
            plan->push_back(m);
            plan->back().freeAt = o.frame;
            plan->back().freeLane = o.lane;
            if (o.end != End::Free) break;
            k = o.frame;
            l = o.lane;
        }
    }
    return result;
}

}  // namespace line_search
