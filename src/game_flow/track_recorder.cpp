/*
 * Turns the live pools of tiles and obstacles into a flat list of boxes on a timeline of predicted
 * ball positions. Begin must come first, as it gives the timeline its first entry; Observe then
 * runs once a frame and appends what is new. Pooled objects are used again, so a tile is known as
 * new by its z and an obstacle by its activation count. Record adds the future x positions of
 * sliding obstacles, and Track hands out the result with the timeline stretched far enough ahead.
 */
#include "game_flow/track_recorder.h"

#include <algorithm>

#include "game_flow/end_platform_controller.h"
#include "game_flow/game_manager.h"
#include "game_flow/layers.h"
#include "game_flow/platform_controller.h"
#include "platform/physics/physics.h"
#include "player/obstacle_controller.h"

using namespace platform;
using ball_rules::Contact;

namespace {
// Any obstacle's neighbourhood the ball's probes can reach it from, along z.
constexpr float kNearBefore = 4.0f, kNearAfter = 2.0f;
}  // namespace

TrackRecorder::TrackRecorder() {
    // Room for a long level's track, so that writing it down during play allocates nothing.
    track_.z.reserve(16384);
    track_.boxes.reserve(2048);
    track_.slides.reserve(512);
    track_.slideX.reserve(16384);
    track_.Reserve(2048);
    tileZ_.reserve(256);
    obstacleSeen_.reserve(1024);
    obstacleWait_.reserve(1024);
}

// Forgetting the tiles and obstacles seen makes the next Observe write down everything active
// again. The huge start values of laidTo_ and newsFrom_ lose to the first box in max and min.
void TrackRecorder::Begin(float ballZ, float speed, float dt) {
    track_.Clear();
    track_.z.push_back(ballZ);
    speed_ = speed;
    dt_ = dt;
    frame_ = 0;
    wallLaid_ = false;
    laidTo_ = -1e30f;
    newsFrom_ = 1e30f;
    tileZ_.clear();
    obstacleSeen_.clear();
    obstacleWait_.clear();
}

// Reads the last entry, so the timeline must not be empty, and the step speed_ * dt_ must be
// positive for the loop to end.
void TrackRecorder::ExtendTo(float z) {
    // Added up as the ball adds its own up, frame by frame.
    while (track_.z.back() < z) track_.z.push_back(track_.z.back() + speed_ * dt_);
}

void TrackRecorder::Record(ObstacleController& o) {
    auto* box = o.gameObject().GetComponent<BoxCollider>();
    if (!box || !box->enabled()) return;
    line_search::Box b;
    b.bounds = box->bounds();
    b.id = box->colliderId();
    b.kind = Contact::Obstacle;
    laidTo_ = std::max(laidTo_, b.bounds.max().z);
    if (o.IsSliding()) {
        // Its centre in x for the frames in which the ball can meet it, as its own slide will step it.
        const float offset = b.bounds.center.x - o.transform().position().x;
        // The timeline has to reach past the obstacle first, or the searches below would run out
        // of frames before the ball has passed it.
        ExtendTo(b.bounds.max().z + kNearAfter);
        const auto& z = track_.z;
        // Starts at the present frame, since earlier positions no longer matter. With a ball from
        // z 0 at 0.5 a frame and a box from z 10 to 11.2, the slide covers frame 12 (z 6) to frame
        // 27 (z 13.5), the first beyond 13.2, so count is 16.
        int first = frame_;
        while (first < static_cast<int>(z.size()) &&
               z[static_cast<std::size_t>(first)] < b.bounds.min().z - kNearBefore)
            ++first;
        int last = first;
        while (last + 1 < static_cast<int>(z.size()) &&
               z[static_cast<std::size_t>(last)] <= b.bounds.max().z + kNearAfter)
            ++last;
        line_search::Slide s;
        s.from = first;
        s.count = last - first + 1;
        s.offset = track_.slideX.size();
        // PositionAfter counts from now, while k counts from the timeline's start, hence the
        // subtraction.
        for (int k = first; k <= last; ++k)
            track_.slideX.push_back(o.PositionAfter(k - frame_, dt_).x + offset);
        // Taken before the push, so the size is the index the new slide will get.
        b.slide = static_cast<int>(track_.slides.size());
        track_.slides.push_back(s);
    }
    track_.boxes.push_back(b);
    newsFrom_ = std::min(newsFrom_, b.bounds.min().z);
}

float TrackRecorder::ZAt(int frame) {
    while (static_cast<int>(track_.z.size()) <= frame) track_.z.push_back(track_.z.back() + speed_ * dt_);
    return track_.z[static_cast<std::size_t>(frame)];
}

bool TrackRecorder::Observe(bool nextFrame) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    if (nextFrame) ++frame_;
    // Keeps the timeline at least one frame ahead of the present one.
    ZAt(frame_ + 1);
    bool wrote = false;
    auto ground = [&](BoxCollider* box, Contact kind) {
        if (!box || !box->enabled() || !box->gameObject().activeInHierarchy()) return;
        line_search::Box b;
        b.bounds = box->bounds();
        b.id = box->colliderId();
        b.kind = kind;
        // A wall counts up to its near face, anything else up to its far end.
        laidTo_ = std::max(laidTo_, kind == Contact::Wall ? b.bounds.min().z : b.bounds.max().z);
        track_.boxes.push_back(b);
        newsFrom_ = std::min(newsFrom_, b.bounds.min().z);
        wrote = true;
    };
    const auto& tiles = gm->PlatformPool();
    tileZ_.resize(tiles.size(), -1e30f);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        PlatformController* tile = tiles[i];
        if (!tile->gameObject().activeSelf()) continue;
        const float z = tile->transform().position().z;
        // A tile still at the z it was written at has nothing new; one laid again further on has a
        // different z and gets a second box.
        if (z == tileZ_[i]) continue;
        tileZ_[i] = z;
        // The cells meet side by side, as one floor to every probe: written as one box, which the probes
        // cross faster.
        line_search::Box floor;
        bool first = true;
        for (MeshRenderer* cell : tile->grounds) {
            auto* box = cell->gameObject().GetComponent<BoxCollider>();
            if (!box || !box->enabled() || !box->gameObject().activeInHierarchy()) continue;
            const Bounds b = box->bounds();
            if (first) {
                floor.bounds = b;
                floor.id = box->colliderId();
                first = false;
                continue;
            }
            const Bounds f = floor.bounds;
            // The comparisons are exact: a cell joins only with the same height and depth and an
            // edge touching the floor so far. Cells at x -3 to -1, -1 to 1 and 1 to 3 become one
            // box from -3 to 3; one that does not fit is written on its own.
            const bool side = b.min().y == f.min().y && b.max().y == f.max().y && b.min().z == f.min().z &&
                              b.max().z == f.max().z && (b.min().x == f.max().x || b.max().x == f.min().x);
            if (!side) {
                ground(box, Contact::Ground);
                continue;
            }
            floor.bounds = Bounds::FromMinMax(glm::min(f.min(), b.min()), glm::max(f.max(), b.max()));
            // The merged box goes by the lowest collider id among its cells.
            floor.id = std::min(floor.id, box->colliderId());
        }
        if (!first) {
            floor.kind = Contact::Ground;
            laidTo_ = std::max(laidTo_, floor.bounds.max().z);
            track_.boxes.push_back(floor);
            newsFrom_ = std::min(newsFrom_, floor.bounds.min().z);
            wrote = true;
        }
    }
    // Written once per timeline, when the end platform is first seen active; Begin allows it
    // again.
    if (!wallLaid_ && gm->endPlatformControl && gm->endPlatformControl->gameObject().activeSelf()) {
        wallLaid_ = true;
        for (Transform* child : gm->endPlatformControl->transform().children()) {
            GameObject& part = child->gameObject();
            if (part.layer == layers::Ground) ground(part.GetComponent<BoxCollider>(), Contact::Ground);
            if (part.tag == "EndWall") ground(part.GetComponent<BoxCollider>(), Contact::Wall);
        }
    }
    const auto& obstacles = gm->ObstaclePool();
    obstacleSeen_.resize(obstacles.size(), 0);
    obstacleWait_.resize(obstacles.size(), 0);
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        ObstacleController* o = obstacles[i];
        if (!o->gameObject().activeSelf()) continue;
        if (obstacleSeen_[i] == o->Activations() && !obstacleWait_[i]) continue;
        // A changed count means the obstacle was switched on again, so it is written anew. If its
        // motion is still not drawn, the wait goes from 1 to 2 to 3 over two calls, and the third
        // call writes it regardless.
        if (obstacleSeen_[i] != o->Activations()) {
            obstacleSeen_[i] = o->Activations();
            obstacleWait_[i] = 1;
        }
        // Written once it knows how it moves.
        if (!o->MotionDrawn() && obstacleWait_[i] < 3) {
            ++obstacleWait_[i];
            continue;
        }
        obstacleWait_[i] = 0;
        Record(*o);
        wrote = true;
    }
    return wrote;
}

// The reference is to the recorder's own track, which later calls to Observe or Begin change.
// Prepare runs on each call, after the timeline has been extended.
const line_search::Track& TrackRecorder::Track(float ahead) {
    ExtendTo(laidTo_ + ahead);
    track_.Prepare();
    return track_;
}
