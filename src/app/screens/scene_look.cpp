#include "app/screens/scene_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "app/game_assets.h"
#include "app/screens/colour.h"
#include "app/screens/scatter.h"
#include "platform/core/runtime.h"

using namespace platform;
using colour::FromHsv;
using colour::ToHsv;
using scatter::Scatter;

SceneLook::Sky SceneLook::SkyFor(const Color& ground) {
    colour::Hsv g = ToHsv(ground);
    // Grey grounds get a calm blue sky; warm ones (peach, yellow, pink) a deep blue one opposite them;
    // greens and cyans an azure one; blues and violets a sky a little further round the wheel.
    float hue;
    if (g.s < 0.08f)
        hue = 0.6f;
    else if (g.h < 0.17f || g.h > 0.9f)
        hue = 0.64f;
    else if (g.h < 0.53f)
        hue = 0.6f;
    else
        hue = std::min(g.h + 0.08f, 0.8f);
    // The horizon (and the fog) is as bright as it can be while the track still stands clear of it.
    const bool lightGround = colour::Luminance(ground) > 0.18f;
    float s = 0.55f, v = lightGround ? 0.86f : 0.6f;
    Color horizon = FromHsv({hue, s, v});
    for (int i = 0; i < 80 && colour::Contrast(ground, horizon) < kTrackContrast; ++i) {
        if (lightGround) {
            v = std::max(0.05f, v - 0.01f);
        } else {
            v = std::min(1.0f, v + 0.01f);
            if (v >= 1.0f) s = std::max(0.0f, s - 0.02f);
        }
        horizon = FromHsv({hue, s, v});
    }
    Sky sky;
    sky.horizon = horizon;
    // Deeper overhead above a light ground, paler above a dark one: away from the track either way.
    sky.top = lightGround ? FromHsv({hue + 0.02f, 0.8f, v * 0.62f})
                          : FromHsv({hue + 0.02f, s, std::min(1.0f, v + 0.1f)});
    sky.sea = FromHsv({hue + 0.03f, 0.7f, v * 0.5f});
    sky.pillar = FromHsv({hue - 0.01f, 0.42f, v * 0.74f});
    return sky;
}

SceneLook* SceneLook::Build(Material* ground, GameObject* ballModel, Transform* view, float stepBack,
                            const std::shared_ptr<Material>& seaMaterial,
                            const std::shared_ptr<Material>& pillarMaterial) {
    auto* look = CreateObject("SceneLook")->AddComponent<SceneLook>();
    look->ground = ground;
    look->ball = ballModel ? &ballModel->transform() : nullptr;
    look->ballRenderer = ballModel ? ballModel->GetComponent<MeshRenderer>() : nullptr;
    look->view = view;
    look->seaMaterial = seaMaterial.get();
    look->pillarMaterial = pillarMaterial.get();
    look->fogStart = 20.0f + 10.0f * stepBack;
    look->fogEnd = 44.0f + 10.0f * stepBack;
    GameObject* scenery = CreateObject("Scenery");
    // The shared cube, so the scenery is drawn in the same batch as every other block.
    const std::shared_ptr<Mesh>& cube = GameAssets::Get().cube;
    auto block = [&](const char* name, const std::shared_ptr<Material>& material, Vector3 scale) {
        GameObject* o = CreateObject(name, &scenery->transform());
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->sharedMesh = cube;
        o->AddComponent<MeshRenderer>()->sharedMaterial = material;
        return &o->transform();
    };
    for (int i = 0; i < kSeaColumns * 10; ++i)
        look->sea.push_back(block("Sea", seaMaterial, {kSeaCell, 1.0f, kSeaCell}));
    for (int i = 0; i < 20; ++i) look->pillars.push_back(block("Pillar", pillarMaterial, Vector3(1.0f)));
    return look;
}

void SceneLook::PlacePillar(int index, float z) {
    Transform* p = pillars[static_cast<std::size_t>(index)];
    // Which pillar this is along the whole run, so the scatter does not repeat as they come round.
    const auto slot = static_cast<uint32_t>(static_cast<int64_t>(std::floor(z / kPillarSpacing)) * 2 +
                                            (index % 2) + (1u << 20));
    const float side = index % 2 == 0 ? -1.0f : 1.0f;
    const float width = 1.6f + 2.4f * Scatter(slot * 3 + 1);
    const float top = -5.0f + 6.5f * Scatter(slot * 3 + 2);
    const float x = side * (6.0f + width * 0.5f + 14.0f * Scatter(slot * 3 + 3));
    const float height = top - kSeaLevel + 1.0f;
    p->SetPosition({x, top - height * 0.5f, z});
    p->SetLocalScale({width, height, width});
}

void SceneLook::Start() {
    // Pillars stand in pairs of slots along z from just behind the camera.
    const float z0 = view ? view->position().z : 0.0f;
    for (std::size_t i = 0; i < pillars.size(); ++i)
        PlacePillar(static_cast<int>(i), std::floor(z0 / kPillarSpacing) * kPillarSpacing +
                                             static_cast<float>(i / 2) * kPillarSpacing +
                                             (i % 2) * kPillarSpacing * 0.5f);
}

void SceneLook::Update() {
    RenderSettings& s = RenderSettings::Get();
    s.fogStart = fogStart;
    s.fogEnd = fogEnd;
    if (ground && !(ground->color == seen_)) {
        seen_ = ground->color;
        Sky sky = SkyFor(ground->color);
        s.skyTop = sky.top;
        s.skyHorizon = sky.horizon;
        if (seaMaterial) seaMaterial->color = sky.sea;
        if (pillarMaterial) pillarMaterial->color = sky.pillar;
    }
    s.shadow = ball && ball->gameObject().activeInHierarchy() && (!ballRenderer || ballRenderer->enabled());
    // From the ball's lowest point: resting, it sits on the shadow's darkest, tightest part.
    if (s.shadow)
        s.shadowCenter = ballRenderer
                             ? Vector3(ball->position().x, ballRenderer->bounds().min().y, ball->position().z)
                             : ball->position();
    if (!view) return;
    const Vector3 eye = view->position();
    // The sea is a grid of flat blocks moving with the camera (one colour, so nothing seems to swim); the
    // fog, worked out at each block's corners, takes it into the horizon.
    // The blocks share a parent: its world-to-local matrix is inverted once a frame, not once a block.
    const Transform* parent = nullptr;
    glm::mat4 toParent(1.0f);
    for (std::size_t i = 0; i < sea.size(); ++i) {
        float col = static_cast<float>(i % kSeaColumns) - (kSeaColumns - 1) * 0.5f;
        float row = static_cast<float>(i / kSeaColumns);
        const Vector3 at{eye.x + col * kSeaCell, kSeaLevel - 0.5f, eye.z - kSeaCell + row * kSeaCell};
        Transform* block = sea[i];
        if (!block->parent()) {
            block->SetLocalPosition(at);
            continue;
        }
        if (block->parent() != parent) {
            parent = block->parent();
            toParent = glm::inverse(parent->localToWorld());
        }
        block->SetLocalPosition(Vector3(toParent * glm::vec4(at, 1.0f)));
    }
    // A pillar left behind the camera comes round to the front of its side.
    const float span = static_cast<float>(pillars.size() / 2) * kPillarSpacing;
    for (std::size_t i = 0; i < pillars.size(); ++i)
        if (pillars[i]->position().z < eye.z - 4.0f)
            PlacePillar(static_cast<int>(i), pillars[i]->position().z + span);
}
