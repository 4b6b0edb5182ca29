// The gameplay scene as the player sees it: the track against its sky in every level band, where the
// camera puts the ball and the track ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/screens/colour.h"
#include "app/screens/scene_look.h"
#include "platform/scene/scene.h"
#include "support/track_fixture.h"

using namespace platform;

namespace {

std::string Name(const Color& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
    return buf;
}

struct ScreenSize {
    int width, height;
};
// Phones of the shapes the game is laid out for, the browser's, and a wider tablet.
const ScreenSize kScreens[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {390, 844}, {1200, 1600}};

std::string Named(const ScreenSize& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

TEST(SkyTest, EveryLevelBandsTrackStandsClearOfItsSaturatedSky) {
    if (!GameAssets::Loaded()) GameAssets::Load(TUMBLERON_ASSET_DIR);
    std::vector<Color> grounds;
    for (const LevelData& row : GameAssets::Get().levels.levels) {
        ASSERT_TRUE(row.GroundColors);
        for (const Color& g : *row.GroundColors) grounds.push_back(g);
        // What kills stands out from what it stands on.
        for (const Color& g : *row.GroundColors)
            for (const Color& o : *row.ObstacleColors)
                EXPECT_GE(colour::Contrast(g, o), 3.0f) << "obstacle " << Name(o) << " on " << Name(g);
    }
    // A designer's dark ground and a white one get a sky as clearly apart.
    grounds.push_back({0.2f, 0.2f, 0.2f, 1});
    grounds.push_back({1, 1, 1, 1});
    for (const Color& g : grounds) {
        SCOPED_TRACE("ground " + Name(g));
        const SceneLook::Sky sky = SceneLook::SkyFor(g);
        // The horizon is also the fog the far track melts into; the top is what shows above it.
        EXPECT_GE(colour::Contrast(g, sky.horizon), SceneLook::kTrackContrast) << Name(sky.horizon);
        EXPECT_GE(colour::Contrast(g, sky.top), SceneLook::kTrackContrast) << Name(sky.top);
        // A coloured sky, not a white or grey void.
        EXPECT_GE(colour::ToHsv(sky.horizon).s, 0.35f) << Name(sky.horizon);
        EXPECT_GE(colour::ToHsv(sky.top).s, 0.5f) << Name(sky.top);
        // The sea below is deeper than the horizon it runs into, and the pillars in it are seen against
        // both.
        EXPECT_LT(colour::Luminance(sky.sea), colour::Luminance(sky.horizon));
        EXPECT_GE(colour::Contrast(sky.pillar, sky.sea), 1.3f) << Name(sky.pillar);
    }
}

class CameraFramingTest : public TrackFixture {};

TEST_F(CameraFramingTest, TheBallSitsInTheLowerThirdWithTheTrackAheadFillingTheScreen) {
    for (const ScreenSize& s : kScreens) {
        SCOPED_TRACE(Named(s));
        Restart();
        Screen::SetSize(s.width, s.height);
        Begin();
        const Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
        const Vector3 ballPicture = PlayerController::Instance()->meshRender->bounds().center;
        const Vector3 atBall = cam->WorldToScreenPoint(ballPicture);
        EXPECT_GE(atBall.y, 0.2f * h);
        EXPECT_LE(atBall.y, h / 3.0f);
        // All three lanes across the screen at the ball's depth, the ball in a side lane included.
        for (float x : {-2.5f, 2.5f}) {
            const Vector3 side = cam->WorldToScreenPoint({x, ballPicture.y, ballPicture.z});
            EXPECT_GE(side.x, 0.0f) << x;
            EXPECT_LE(side.x, w) << x;
        }
        // A second and a half at the top speed ahead (20 units) the track is still in the picture, high
        // on the screen; the horizon shows beneath the top edge, so there is sky above the track.
        const Vector3 ahead = cam->WorldToScreenPoint({0.0f, 0.0f, ballPicture.z + 20.0f});
        EXPECT_GE(ahead.y, 0.55f * h);
        const Vector3 horizon = cam->WorldToScreenPoint({0.0f, cam->transform().position().y, 1e5f});
        EXPECT_LE(horizon.y, 0.92f * h);
        EXPECT_GE(horizon.y, 0.75f * h);
    }
}

}  // namespace
