// What the contact pass and a ray cast cost as the number of colliders grows, in two layouts:
//   track:   tiles in a row along z, each with its ground cells, markers, an obstacle and coins, the ball
//            halfway along and the recycler behind it, on the gameplay screen's layers;
//   crowded: every collider in one short stretch of z, a wall of solid blocks across x and y with a
//            trigger among every four, each trigger touching its neighbours.
// A layout's time at 10 000 colliders over its time at 1000 (BM_GrowthFrom1000To10000 gives it as one
// figure) should stay close to ten, far from the hundred of a pass that looks at every pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "game_flow/layers.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

namespace {

using namespace platform;

enum class Layout { Track, Crowded };

// A new object under `parent` holding one collider of type C.
template <typename C>
C* AddCollider(const char* name, Transform* parent, int layer, const Vector3& localPosition, bool trigger) {
    GameObject* o = CreateObject(name, parent);
    o->layer = layer;
    o->transform().SetLocalPosition(localPosition);
    auto* collider = o->AddComponent<C>();
    collider->isTrigger = trigger;
    return collider;
}

GameObject* Box(Transform* parent, int layer, const Vector3& localPosition, const Vector3& size,
                bool trigger) {
    auto* box = AddCollider<BoxCollider>("box", parent, layer, localPosition, trigger);
    box->size = size;
    return &box->gameObject();
}

GameObject* Sphere(Transform* parent, int layer, const Vector3& localPosition, float radius, bool trigger) {
    auto* sphere = AddCollider<SphereCollider>("sphere", parent, layer, localPosition, trigger);
    sphere->radius = radius;
    return &sphere->gameObject();
}

// Eight colliders a tile, six units deep; the ball sits halfway along, the recycler 6.5 units behind it.
// Returns where the ball is.
Vector3 BuildTrack(int colliders) {
    for (int layer = 0; layer < 32; ++layer) {
        bool sweep = layer == layers::Marker || layer == layers::Obstacle || layer == layers::Item;
        Physics::SetLayerCollision(layers::Recycler, layer, sweep);
        if (layer != layers::Recycler) Physics::SetLayerCollision(layers::Marker, layer, false);
    }
    const int tiles = std::max(1, (colliders - 2) / 8);
    for (int i = 0; i < tiles; ++i) {
        GameObject* tile = CreateObject("tile");
        tile->transform().SetPosition({0.0f, -0.5f, 6.0f * static_cast<float>(i)});
        Transform* t = &tile->transform();
        for (float x : {-2.0f, 0.0f, 2.0f})
            Box(t, layers::Ground, {x, -0.25f, 0.0f}, {2.0f, 0.5f, 6.0f}, false);
        for (float x : {-2.0f, 2.0f}) Box(t, layers::Marker, {x, -0.25f, 2.8f}, Vector3(0.4f), true);
        const float lane = -2.0f + 2.0f * static_cast<float>(i % 3);
        Box(t, layers::Obstacle, {lane, 0.85f, -1.0f}, {1.6f, 1.2f, 1.0f}, false);
        const float coinLane = -2.0f + 2.0f * static_cast<float>((i + 1) % 3);
        for (float dz : {0.5f, 2.0f}) Sphere(t, layers::Item, {coinLane, 1.05f, dz}, 0.45f, true);
    }
    const Vector3 ball(0.0f, 0.0f, 6.0f * static_cast<float>(tiles / 2));
    Sphere(nullptr, layers::Player, ball, 0.5f, false);
    Box(nullptr, layers::Recycler, ball - Vector3(0.0f, 0.0f, 6.5f), {20.0f, 40.0f, 6.0f}, true);
    return ball;
}

// A square wall of unit blocks, z staggered over three units; every fourth a trigger sphere that reaches
// its neighbours. Returns a point in front of the wall's middle.
Vector3 BuildCrowd(int colliders) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(colliders))));
    for (int i = 0; i < colliders; ++i) {
        const Vector3 at(static_cast<float>(i % side), static_cast<float>(i / side),
                         static_cast<float>(i % 3));
        if (i % 4 == 0)
            Sphere(nullptr, layers::Default, at, 0.7f, true);
        else
            Box(nullptr, layers::Default, at, Vector3(1.0f), false);
    }
    return {static_cast<float>(side / 2) + 0.5f, static_cast<float>(side / 2) + 0.5f, -10.0f};
}

Vector3 Build(Layout layout, int colliders) {
    Runtime::Reset();
    return layout == Layout::Track ? BuildTrack(colliders) : BuildCrowd(colliders);
}

// Args: layout, colliders.
void BM_ContactPass(benchmark::State& state) {
    const auto layout = static_cast<Layout>(state.range(0));
    Build(layout, static_cast<int>(state.range(1)));
    // The first pass enters every contact; the timed ones see a settled world, as in steady play.
    Physics::ProcessTriggerContacts();
    for (auto _ : state) Physics::ProcessTriggerContacts();
    state.counters["colliders"] = static_cast<double>(Physics::colliderCount());
    state.counters["perCollider"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(Physics::colliderCount()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Runtime::Reset();
}

// The ball's look ahead on the track (its probe mask, along its lane); straight into the wall's middle in
// the crowd. Args: layout, colliders.
void BM_Raycast(benchmark::State& state) {
    const auto layout = static_cast<Layout>(state.range(0));
    const Vector3 origin = Build(layout, static_cast<int>(state.range(1)));
    const uint32_t mask = layout == Layout::Track ? layers::BallProbeMask : Physics::AllLayers;
    for (auto _ : state) {
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast(origin, {0, 0, 1}, hit, 100.0f, mask));
        benchmark::DoNotOptimize(hit);
    }
    state.counters["colliders"] = static_cast<double>(Physics::colliderCount());
    Runtime::Reset();
}

void LayoutsAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"layout", "colliders"});
    for (int layout : {static_cast<int>(Layout::Track), static_cast<int>(Layout::Crowded)})
        for (int n : {100, 1000, 10000}) b->Args({layout, n});
}
BENCHMARK(BM_ContactPass)->Apply(LayoutsAndSizes);
BENCHMARK(BM_Raycast)->Apply(LayoutsAndSizes);

// The same comparison as figures of one run: a contact pass and a ray cast at 10 000 colliders over the
// same at 1000, the two sizes measured turn about. "…Quickest" divides the quickest call of each size,
// which a burst of other work on a shared machine cannot lengthen; "…Mean" divides the means. Arg: layout.
void BM_GrowthFrom1000To10000(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kPasses = 8, kRays = 64;
    const auto layout = static_cast<Layout>(state.range(0));
    const uint32_t mask = layout == Layout::Track ? layers::BallProbeMask : Physics::AllLayers;
    struct Figures {
        Clock::duration total{}, quickest = Clock::duration::max();
        void Add(Clock::duration d) {
            total += d;
            quickest = std::min(quickest, d);
        }
    };
    Figures pass[2], ray[2];
    for (auto _ : state) {
        for (int size = 0; size < 2; ++size) {
            state.PauseTiming();
            const Vector3 origin = Build(layout, size == 0 ? 1000 : 10000);
            Physics::ProcessTriggerContacts();
            state.ResumeTiming();
            for (int i = 0; i < kPasses; ++i) {
                const auto start = Clock::now();
                Physics::ProcessTriggerContacts();
                pass[size].Add(Clock::now() - start);
            }
            for (int i = 0; i < kRays; ++i) {
                const auto start = Clock::now();
                RaycastHit hit;
                benchmark::DoNotOptimize(Physics::Raycast(origin, {0, 0, 1}, hit, 100.0f, mask));
                benchmark::DoNotOptimize(hit);
                ray[size].Add(Clock::now() - start);
            }
        }
    }
    auto ratio = [](Clock::duration big, Clock::duration small) {
        return std::chrono::duration<double>(big).count() / std::chrono::duration<double>(small).count();
    };
    state.counters["contactPass10kOver1kQuickest"] = ratio(pass[1].quickest, pass[0].quickest);
    state.counters["contactPass10kOver1kMean"] = ratio(pass[1].total, pass[0].total);
    state.counters["raycast10kOver1kQuickest"] = ratio(ray[1].quickest, ray[0].quickest);
    state.counters["raycast10kOver1kMean"] = ratio(ray[1].total, ray[0].total);
    Runtime::Reset();
}
BENCHMARK(BM_GrowthFrom1000To10000)
    ->ArgName("layout")
    ->Arg(static_cast<int>(Layout::Track))
    ->Arg(static_cast<int>(Layout::Crowded))
    ->MinTime(2.0);

// A track of 100 colliders with a pool of switched-off ones beside it: what the pool adds to each query.
// Arg: pooled colliders.
void BM_QueriesBesideAnInactivePool(benchmark::State& state) {
    const Vector3 ball = Build(Layout::Track, 100);
    GameObject* pool = CreateObject("pool");
    for (int64_t i = 0; i < state.range(0); ++i)
        Box(&pool->transform(), layers::Obstacle, ball, Vector3(1.0f), i % 2);
    pool->SetActive(false);
    Physics::ProcessTriggerContacts();
    for (auto _ : state) {
        Physics::ProcessTriggerContacts();
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast(ball, {0, 0, 1}, hit, 100.0f, layers::BallProbeMask));
        benchmark::DoNotOptimize(hit);
    }
    Runtime::Reset();
}
BENCHMARK(BM_QueriesBesideAnInactivePool)->ArgName("pooled")->Arg(0)->Arg(10000);

}  // namespace
