// What the recycler takes away behind the ball stays drawn while the camera can still see it: the bottom
// of the screen never shows the sea where track was laid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/screens/track_wake.h"
#include "game_flow/platform_controller.h"
#include "platform/scene/scene.h"
#include "player/obstacle_controller.h"
#include "support/track_fixture.h"

using namespace platform;

namespace {

struct Ray {
    Vector3 origin, direction;
};

// Where along the ray it enters the box, or a negative number when it misses it.
float Enters(const Ray& r, const Bounds& b) {
    float near = 0.0f, far = 1e30f;
    const Vector3 lo = b.min(), hi = b.max();
    for (int axis = 0; axis < 3; ++axis) {
        const float d = r.direction[axis], o = r.origin[axis];
        if (std::abs(d) < 1e-7f) {
            if (o < lo[axis] || o > hi[axis]) return -1.0f;
            continue;
        }
        float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return -1.0f;
    }
    return near;
}

// Every mesh renderer of the screen, found again only when objects are made.
struct Renderers {
    int64_t screen = -1;
    std::size_t objects = 0;
    std::vector<const MeshRenderer*> all;
    void Refresh() {
        const Runtime& rt = Runtime::Get();
        if (rt.screensLoaded == screen && rt.objectCount() == objects) return;
        screen = rt.screensLoaded;
        objects = rt.objectCount();
        all.clear();
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* r = o.GetComponent<MeshRenderer>()) all.push_back(r);
        });
    }
    // The box of every mesh drawn this frame that reaches into the first `depth` units ahead of `eye`.
    void Drawn(const Vector3& eye, float depth, std::vector<Bounds>& boxes) const {
        boxes.clear();
        for (const MeshRenderer* r : all) {
            const GameObject& o = r->gameObject();
            if (!o.activeInHierarchy() || !r->enabled() || !r->sharedMaterial) continue;
            const float z = o.transform().position().z;
            if (z < eye.z - 30.0f || z > eye.z + depth + 30.0f) continue;
            auto* f = o.GetComponent<MeshFilter>();
            if (!f || !f->sharedMesh) continue;
            const Bounds b = r->bounds();
            if (b.max().z >= eye.z && b.min().z <= eye.z + depth) boxes.push_back(b);
        }
    }
};

struct ScreenSize {
    int width, height;
};
const ScreenSize kScreens[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {390, 844}, {1200, 1600}};

class TrackWakeTest : public TrackFixture {};

// Frames of play at each screen shape: `make track-view` asks for a long run.
int FramesToPlay() {
    const char* asked = std::getenv("TUMBLERON_TRACK_VIEW_FRAMES");
    const int frames = asked ? std::atoi(asked) : 0;
    return frames > 0 ? frames : 360;
}

// The built-in player plays the real levels; in every frame, rays along the bottom rows of the screen that
// meet the track's top where a tile was laid in this attempt must meet something drawn on the way.
TEST_F(TrackWakeTest, TheBottomOfTheScreenNeverShowsTheSeaWhereTrackWasLaid) {
    for (const ScreenSize& s : kScreens) {
        const std::string shape = std::to_string(s.width) + "x" + std::to_string(s.height);
        SCOPED_TRACE(shape);
        Restart();
        Screen::SetSize(s.width, s.height);
        LoadGameplay();
        AutoplayDriver player;
        int64_t attempt = -1;
        std::vector<Bounds> laid;  // every ground cell laid in this attempt
        std::vector<Bounds> drawn;
        Renderers renderers;
        int checked = 0, uncovered = 0, firstUncovered = -1;
        for (int frame = 0; frame < FramesToPlay(); ++frame) {
            player.Tick();
            Step();
            GameManager* game = GameManager::Instance();
            const Camera* cam = Camera::main();
            if (!game || !cam) continue;
            // Each attempt is a screen of its own.
            if (Runtime::Get().screensLoaded != attempt) laid.clear();
            attempt = Runtime::Get().screensLoaded;
            for (const PlatformController* tile : game->PlatformPool()) {
                if (!tile->gameObject().activeInHierarchy()) continue;
                for (const MeshRenderer* cell : tile->grounds) {
                    const Bounds b = cell->bounds();
                    const bool known = std::any_of(laid.begin(), laid.end(), [&](const Bounds& l) {
                        return Distance(l.center, b.center) < 1e-3f;
                    });
                    if (!known) laid.push_back(b);
                }
            }
            if (laid.empty()) continue;
            const Vector3 eye = cam->transform().position();
            renderers.Refresh();
            renderers.Drawn(eye, 30.0f, drawn);
            for (float row : {0.5f, 0.03f * static_cast<float>(s.height)})
                for (int i = 0; i <= 16; ++i) {
                    const float x = static_cast<float>(s.width) * static_cast<float>(i) / 16.0f;
                    const Ray ray{eye, Normalize(cam->ScreenToWorldPoint({x, row, 10.0f}) - eye)};
                    // Where the ray meets the track's top, and whether a tile was laid there (the cracks
                    // between lanes and the gaps between tiles are meant to show what is below).
                    const float top = laid.front().max().y;
                    if (ray.direction.y >= -1e-4f) continue;
                    const float t = (top - eye.y) / ray.direction.y;
                    const Vector3 p = eye + ray.direction * t;
                    const bool onTrack = std::any_of(laid.begin(), laid.end(), [&](const Bounds& l) {
                        return p.x > l.min().x + 0.05f && p.x < l.max().x - 0.05f &&
                               p.z > l.min().z + 0.05f && p.z < l.max().z - 0.05f;
                    });
                    if (!onTrack) continue;
                    ++checked;
                    const bool covered = std::any_of(drawn.begin(), drawn.end(), [&](const Bounds& b) {
                        const float at = Enters(ray, b);
                        return at >= 0.0f && at <= t + 0.01f;
                    });
                    if (!covered && uncovered++ == 0) firstUncovered = frame;
                }
        }
        EXPECT_GT(checked, FramesToPlay() / 2);
        EXPECT_EQ(uncovered, 0) << "first in frame " << firstUncovered;
    }
}

// A piece taken away in view keeps its picture, in its place, until the camera sees no part of it, and
// then lets it go.
TEST_F(TrackWakeTest, AnObstacleTakenAwayInViewIsDrawnUntilItLeavesTheView) {
    Begin();
    gm->PlayingGame();
    TrackWake* wake = nullptr;
    Runtime::Get().ForEachObject([&](GameObject& o) {
        if (auto* w = o.GetComponent<TrackWake>()) wake = w;
    });
    ASSERT_NE(wake, nullptr);
    // On the right-hand cell of the tile two ahead, beside the ball's lane.
    const PlatformController* tile = nullptr;
    for (const PlatformController* t : gm->PlatformPool())
        if (t->gameObject().activeSelf() &&
            t->transform().position().z > ball->transform().position().z + 9.0f &&
            (!tile || t->transform().position().z < tile->transform().position().z))
            tile = t;
    ASSERT_NE(tile, nullptr);
    ObstacleController* obstacle = gm->CreateObstacle(tile->grounds.back()->transform().position());
    const Bounds block = obstacle->gameObject().GetComponentInChildren<MeshRenderer>()->bounds();
    const Camera* cam = Camera::main();
    auto corners = [&](int& onScreen) {
        onScreen = 0;
        for (int i = 0; i < 8; ++i) {
            const Vector3 c =
                block.center + block.extents() * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            const Vector3 at = cam->WorldToScreenPoint(c);
            onScreen += at.z > 0.0f && at.y >= 0.0f && at.y <= static_cast<float>(Screen::height()) ? 1 : 0;
        }
    };
    auto pictured = [&] {
        for (const GameObject* picture : wake->pictures()) {
            if (!picture->activeInHierarchy()) continue;
            for (const Transform* part : picture->transform().children()) {
                if (!part->gameObject().activeInHierarchy()) continue;
                const Bounds b = part->gameObject().GetComponent<MeshRenderer>()->bounds();
                if (Distance(b.center, block.center) < 1e-3f && Distance(b.size, block.size) < 1e-3f)
                    return true;
            }
        }
        return false;
    };
    ASSERT_GT(StepUntil([&] { return !obstacle->gameObject().activeSelf(); }), 0);
    int onScreen = 0;
    corners(onScreen);
    EXPECT_GT(onScreen, 0) << "taken away out of view: the test shows nothing";
    EXPECT_TRUE(pictured());
    // Held while any corner is on screen; gone within a moment of the last one leaving.
    int frames = 0;
    for (; frames < 120 && pictured(); ++frames) {
        Step();
        if (pictured()) continue;
        corners(onScreen);
        EXPECT_EQ(onScreen, 0) << "let go in view";
    }
    EXPECT_FALSE(pictured()) << "kept long after it left the view";
    EXPECT_GT(frames, 1);
}

}  // namespace
