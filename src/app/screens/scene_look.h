#pragma once
// The gameplay screen's look: a saturated sky and fog matched to the level's ground colour, a sea far
// below the track and pillars standing in it beside the track (they pass by, so the speed shows), and the
// ball's blob shadow. Reads the shared materials the level recoloured; changes nothing the game rules read.
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

class SceneLook : public platform::Component {
  public:
    const platform::Material* ground = nullptr;
    platform::Transform* ball = nullptr;
    platform::MeshRenderer* ballRenderer = nullptr;  // no shadow while the ball is hidden
    platform::Transform* view = nullptr;             // the camera: the scenery is laid around it
    // Recoloured with the level; shared with every renderer of the sea and the pillars.
    platform::Material* seaMaterial = nullptr;
    platform::Material* pillarMaterial = nullptr;
    std::vector<platform::Transform*> sea;      // flat blocks tiling the sea, kSeaColumns a row
    std::vector<platform::Transform*> pillars;  // half on each side
    // From the camera: the track melts into the horizon before its far end shows.
    float fogStart = 22.0f, fogEnd = 50.0f;

    static constexpr int kSeaColumns = 12;
    static constexpr float kSeaCell = 10.0f;
    static constexpr float kSeaLevel = -9.0f;      // the sea's top, far enough below that a fall is a fall
    static constexpr float kPillarSpacing = 7.0f;  // along z, on each side

    // The look's object, and the sea's blocks and the pillars it lays (under "Scenery"), in the colours of
    // `seaMaterial` and `pillarMaterial`, which it recolours with the sky.
    static SceneLook* Build(platform::Material* ground, platform::GameObject* ballModel,
                            platform::Transform* view, float stepBack,
                            const std::shared_ptr<platform::Material>& seaMaterial,
                            const std::shared_ptr<platform::Material>& pillarMaterial);

    // The ball's glowing ribbon, the same on every screen that shows the ball rolling.
    static platform::TrailRenderer* AddTrail(platform::GameObject* ball, const platform::Color& colour);

    void Start() override;
    void Update() override;

    struct Sky {
        platform::Color top, horizon;  // the horizon is also the fog's colour
        platform::Color sea, pillar;
    };
    // A sky deeper and more saturated than the pastel grounds, so the track always stands clear of it:
    // the horizon keeps at least kTrackContrast from the ground (darker than a light ground, lighter than a
    // dark one); the sea is darker still, the pillars between sea and horizon.
    static Sky SkyFor(const platform::Color& ground);
    static constexpr float kTrackContrast = 2.2f;

  private:
    void PlacePillar(int index, float z);
    platform::Color seen_{-1, -1, -1, -1};
};
