#include "player/line_search.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "player/ball_motion.h"

using namespace platform;
using ball_rules::Contact;

namespace line_search {

namespace {
// The probes' index: boxes listed by stretches of z this long, room for this many stretches.
constexpr float kBucket = 1.0f;
constexpr std::size_t kBuckets = 8192;
constexpr int kLanes = 3;
// How soon a jump must come up on the ball's lane for a plan to change lane instead, where it can.
constexpr int kSwitchAhead = 45;
// A strength error is tried at its extremes and at this many steps from the meant strength to each.
constexpr int kStrengthSteps = 2;
// How far apart the air jumps a person mending a take-off may mean to release are, in frames.
constexpr int kAirStep = 3;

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
    bucketStart_.reserve(kBuckets + 1);
    bucketed_.reserve(n * 16);
}

void Track::Prepare() {
    order_.clear();
    long_.clear();
    top_ = -1e30f;
    float lo = 1e30f, hi = -1e30f;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Bounds& b = boxes[i].bounds;
        // The wall stands far higher than anything else a ball in the air could meet: always looked at.
        if (boxes[i].kind == Contact::Wall) {
            long_.push_back(i);
        } else {
            order_.push_back(i);
            top_ = std::max(top_, b.max().y);
            lo = std::min(lo, b.min().z);
            hi = std::max(hi, b.max().z);
        }
    }
    // Every other box listed under each stretch of z it reaches into: a probe looks at a stretch or two.
    bucketStart_.clear();
    bucketed_.clear();
    if (order_.empty()) return;
    firstZ_ = lo;
    const int n = std::max(1, static_cast<int>(std::ceil((hi - lo) / kBucket)) + 1);
    bucketStart_.assign(static_cast<std::size_t>(n) + 1, 0);
    auto range = [&](const Bounds& b, int& a, int& c) {
        a = std::clamp(static_cast<int>(std::floor((b.min().z - lo) / kBucket)), 0, n - 1);
        c = std::clamp(static_cast<int>(std::floor((b.max().z - lo) / kBucket)), 0, n - 1);
    };
    for (std::size_t i : order_) {
        int a = 0, c = 0;
        range(boxes[i].bounds, a, c);
        for (int k = a; k <= c; ++k) ++bucketStart_[static_cast<std::size_t>(k) + 1];
    }
    for (int k = 0; k < n; ++k)
        bucketStart_[static_cast<std::size_t>(k) + 1] += bucketStart_[static_cast<std::size_t>(k)];
    bucketed_.resize(bucketStart_.back());
    // Filled from each bucket's end, so each bucket ends up in order_'s order.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        int a = 0, c = 0;
        range(boxes[*it].bounds, a, c);
        for (int k = a; k <= c; ++k) bucketed_[--bucketStart_[static_cast<std::size_t>(k) + 1]] = *it;
    }
    // bucketStart_[k + 1] now holds bucket k's start: shift back by one.
    for (int k = 0; k < n; ++k)
        bucketStart_[static_cast<std::size_t>(k)] = bucketStart_[static_cast<std::size_t>(k) + 1];
    bucketStart_[static_cast<std::size_t>(n)] = bucketed_.size();
}

Contact Track::Probe(const Vector3& origin, const Vector3& direction, float length, int frame) const {
    // As the ball's probe does it (Physics::Raycast, solid boxes holding the origin met at once): the
    // nearest box, the older of two equally near (so the order they are looked at in does not matter).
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
    // A ray passing above every other box meets none of them (most of a jump's probes).
    if (bucketed_.empty() || origin.y + std::min(0.0f, dir.y) * length > top_ + 0.01f)
        return hit ? hit->kind : Contact::None;
    const int n = static_cast<int>(bucketStart_.size()) - 1;
    const int a = static_cast<int>(std::floor((near - firstZ_) / kBucket));
    const int c = static_cast<int>(std::floor((to - firstZ_) / kBucket));
    for (int k = std::max(a, 0); k <= std::min(c, n - 1); ++k)
        for (std::size_t j = bucketStart_[static_cast<std::size_t>(k)];
             j < bucketStart_[static_cast<std::size_t>(k) + 1]; ++j)
            consider(boxes[bucketed_[j]]);
    return hit ? hit->kind : Contact::None;
}

Search::Search() {
    // Room for a search of a few thousand frames, so that planning during play allocates nothing.
    constexpr std::size_t kCells = 4096 * kLanes, kVariants = 32;
    speeds_.reserve(16);
    flight_.reserve(16);
    factors_.reserve(16);
    airSpeeds_.reserve(16);
    flightStates_.reserve(256);
    pending_.reserve(256);
    good_.reserve(kCells);
    rollDeath_.reserve(kCells);
    nextMove_.reserve(kCells);
    chosen_.reserve(kCells);
    dead_.reserve(kCells);
    knownEnd_.reserve(kCells * kVariants);
    rescued_.reserve(kCells * kVariants);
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
    // Variants: the two lane changes, then each take-off speed at each strength of factors_.
    const int F = static_cast<int>(factors_.size());
    const bool mends = model_.airJump && (model_.timing > 0 || model_.strength > 0.0f) &&
                       nominal.kind == MoveKind::Jump && nominal.airRelease < 0;
    pending_.clear();
    // True when the move leads on as it went or may yet be mended in the air (then it waits in pending_).
    auto ok = [&](const Move& m, int factor, bool mend) {
        int variant = -1;
        if (m.airRelease < 0)
            variant = m.kind == MoveKind::Left    ? 0
                      : m.kind == MoveKind::Right ? 1
                                                  : 2 + speedIndex * F + factor;
        const Outcome o = MoveFrom(from, lane, m, variant);
        if (Leads(o)) return true;
        // A take-off that went wrong may still be mended in the air, by a person who sees it go wrong.
        if (!mend || !mends || rollDeath_[Cell(from, lane)] < m.release) return false;
        pending_.push_back({m.release, variant, o.frame - m.release, m.speed});
        return true;
    };
    const int meant = F > 1 ? 2 : 0;
    // As meant first: it fails most often where nothing works.
    if (!ok(nominal, meant, true)) return false;
    const int T = model_.timing;
    const bool jump = nominal.kind == MoveKind::Jump;
    if (T == 0 && (!jump || F == 1)) return true;
    for (int pass = 0; pass < 2; ++pass) {
        for (int e = -T; e <= T; ++e) {
            const bool edge = e == -T || e == T;
            if ((pass == 0) != edge) continue;
            for (int fi = 0; fi < (jump ? F : 1); ++fi) {
                const int factor = jump ? fi : meant;
                if (e == 0 && factor == meant) continue;
                Move m = nominal;
                m.release += e;
                if (jump)
                    m.speed =
                        std::min(nominal.speed * factors_[static_cast<std::size_t>(fi)], ball_.maxTakeoff);
                if (!ok(m, factor, true)) return false;
            }
        }
    }
    // The ones to mend, the quickest to settle first: a short flight leaves few air jumps to try.
    std::sort(pending_.begin(), pending_.end(),
              [](const Pending& a, const Pending& b) { return a.flight < b.flight; });
    for (const Pending& p : pending_)
        if (!Rescued(p.release, lane, p.speed, p.variant)) return false;
    return true;
}

Search::Outcome Search::AirFrom(State s, int k, float airSpeed) const {
    if (k >= last_) return {End::Passes, k, LaneOf(s.x)};
    End e = Frame(s, k, 3, airSpeed, true);
    ++k;
    for (;;) {
        if (e != End::Free) return {e, k, LaneOf(s.x)};
        if (s.fall.Height(ball_.gravity) == 0.0f && !s.moving) return {End::Free, k, LaneOf(s.x)};
        if (k >= last_) return {End::Passes, k, LaneOf(s.x)};
        e = Frame(s, k, 0, 0.0f, false);
        ++k;
    }
}

bool Search::Rescued(int release, int lane, float speed, int variant) {
    if (release < 1 || release > last_) return false;
    const std::size_t key =
        Cell(release, lane) * static_cast<std::size_t>(variants_) + static_cast<std::size_t>(variant);
    if (rescued_[key] != 0) return rescued_[key] == 2;
    rescued_[key] = 1;
    // The take-off as it went: the ball after each frame of its flight, for as long as it is in the air.
    State s;
    s.x = LaneX(lane);
    s.fall.state = {0.0f, ball_.gravity};
    flightStates_.clear();
    int k = release - 1;
    End e = Frame(s, k, 3, speed, false);
    ++k;
    while (e == End::Free && k < last_ && s.fall.Height(ball_.gravity) > 0.0f) {
        flightStates_.push_back(s);
        e = Frame(s, k, 0, 0.0f, false);
        ++k;
    }
    // flightStates_[j]: in the air after frame release + j, so an air jump can be released in the frame
    // after.
    const int n = static_cast<int>(flightStates_.size());
    const int T = model_.timing;
    const int F = static_cast<int>(factors_.size());
    const int A = static_cast<int>(airSpeeds_.size());
    airKnown_.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(A * F), 0);
    airOutcome_.resize(airKnown_.size());
    // An air release `a` (the frame whose input sees it) with strength index `fi` of air speed `vi`.
    auto leads = [&](int a, int vi, int fi) {
        const int j = a - 1 - release;
        if (j < 0 || j >= n) return false;  // the ball is down again by then (or not yet up)
        const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(A * F) +
                               static_cast<std::size_t>(vi * F + fi);
        if (airKnown_[at] == 0) {
            const float v =
                std::min(airSpeeds_[static_cast<std::size_t>(vi)] * factors_[static_cast<std::size_t>(fi)],
                         ball_.maxTakeoff);
            airOutcome_[at] = AirFrom(flightStates_[static_cast<std::size_t>(j)], a - 1, v);
            airKnown_[at] = 1;
        }
        return Leads(airOutcome_[at]);
    };
    // The earliest a person can mean to release: once the take-off is seen, with the release's own error.
    const int first = release + model_.reaction + T, lastMeant = release + n - T;
    // Meant releases every kAirStep frames. One erred release that fails rules out every meant release
    // within the error of it: the window is tried from its late end, so that a failure rules out the most.
    for (int vi = 0; vi < A; ++vi) {
        for (int a = first; a <= lastMeant;) {
            int failed = -1;
            for (int d = T; d >= -T && failed < 0; --d)
                for (int fi = 0; fi < F; ++fi)
                    if (!leads(a + d, vi, fi)) {
                        failed = a + d;
                        break;
                    }
            if (failed < 0) {
                rescued_[key] = 2;
                return true;
            }
            do a += kAirStep;
            while (a <= failed + T);
        }
    }
    return false;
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
    // A person's air jumps are chosen in flight (Rescued()), not planned with the take-off.
    if (!model_.airJump || model_.timing > 0 || model_.strength > 0.0f) return false;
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

    factors_.clear();
    if (model.strength > 0.0f) {
        const float sigma = model.strength;
        factors_ = {1.0f - sigma, 1.0f + sigma, 1.0f};
        // Between them too: a middle strength can land where neither extreme does.
        for (int i = 1; i < kStrengthSteps; ++i) {
            const float d = sigma * static_cast<float>(i) / static_cast<float>(kStrengthSteps);
            factors_.push_back(1.0f - d);
            factors_.push_back(1.0f + d);
        }
    } else {
        factors_ = {1.0f};
    }
    airSpeeds_.clear();
    for (float v : {10.0f, 20.0f})
        if (v < model.fastest) airSpeeds_.push_back(v);
    airSpeeds_.push_back(model.fastest);

    const std::size_t cells = static_cast<std::size_t>(last_ + 1 - start) * kLanes;
    variants_ = 2 + static_cast<int>(speeds_.size() * factors_.size());
    knownEnd_.assign(cells * static_cast<std::size_t>(variants_), 0);
    rescued_.assign(knownEnd_.size(), 0);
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
