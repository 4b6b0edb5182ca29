// The splash screen's picture: the player's ball rolling down the track under the sky, drawn by the
// renderer like play (not hidden under a backdrop), and nothing of it reaching the game itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/screens/splash_look.h"
#include "platform/core/random.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"
#include "ui/character_manager.h"

using namespace platform;

namespace {

class SplashLookTest : public GameFixture {
  protected:
    SplashLook* Load() {
        SceneManager::LoadScene("Splash");
        Step();
        SplashLook* found = nullptr;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* l = o.GetComponent<SplashLook>()) found = l;
        });
        return found;
    }
};

// Where a ray from the camera through a screen pixel meets the track's top (y = -0.5), or nothing when it
// does not go down.
bool OnTrackTop(const Camera& cam, float x, float y, Vector3& hit) {
    const Vector3 eye = cam.transform().position();
    const Vector3 through = cam.ScreenToWorldPoint({x, y, 10.0f});
    const Vector3 d = through - eye;
    if (d.y >= -1e-4f) return false;
    hit = eye + d * ((-0.5f - eye.y) / d.y);
    return true;
}

TEST_F(SplashLookTest, TheBallRollsOnAndEveryTileInSightStaysUnderIt) {
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{540, 960}, Size{1080, 2400}, Size{1200, 1600}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Restart();
        Screen::SetSize(s.width, s.height);
        SplashLook* look = Load();
        ASSERT_NE(look, nullptr);
        // Shown, not skipped under a panel that hides the whole screen.
        EXPECT_FALSE(UI::ScreenCovered(0.95f));
        const Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const float h = static_cast<float>(s.height);
        float lastZ = look->ball->position().z, lastRoll = look->model->localEulerAngles().x;
        int rolled = 0, woundBack = 0;
        // Past a winding back, about 70 s in.
        for (int frame = 0; frame < 90 * 60; ++frame) {
            Step();
            const Vector3 ball = look->ball->position();
            if (ball.z < lastZ) ++woundBack;
            lastZ = ball.z;
            const float roll = look->model->localEulerAngles().x;
            rolled += roll != lastRoll;
            lastRoll = roll;
            if (frame % 15 != 0) continue;
            // The camera rides behind the ball, the ball low on the screen.
            const Vector3 seen = cam->WorldToScreenPoint(ball);
            ASSERT_GT(seen.z, 0.0f);
            ASSERT_GE(seen.y, 0.2f * h);
            ASSERT_LE(seen.y, 0.45f * h);
            // Ground under every point of the track the camera shows, from the bottom edge to deep in
            // the fog ahead, in each lane.
            for (float lane : {-2.0f, 0.0f, 2.0f}) {
                Vector3 bottom;
                const Vector3 laneBottom = cam->WorldToScreenPoint({lane, -0.5f, ball.z});
                ASSERT_TRUE(OnTrackTop(*cam, laneBottom.x, 0.0f, bottom));
                for (float z = bottom.z; z < ball.z + 50.0f; z += 1.0f) {
                    bool under = false;
                    for (const Transform* t : look->tiles)
                        under = under || std::abs(t->position().z - z) <= look->tileDepth * 0.5f;
                    ASSERT_TRUE(under)
                        << "no tile at z " << z << " (ball at " << ball.z << ", frame " << frame << ")";
                }
            }
        }
        EXPECT_GT(rolled, 90 * 60 - 2) << "the ball turns as it rolls";
        EXPECT_EQ(woundBack, 1);
    }
}

TEST_F(SplashLookTest, NothingOfThePictureReachesTheGame) {
    // Not one draw from the game's random source: a seeded run lays the same levels after its splash.
    Random::Seed(77);
    const float unseen = Random::value();
    Random::Seed(77);
    ASSERT_NE(Load(), nullptr);
    Step(10 * 60);
    EXPECT_EQ(Random::value(), unseen);
}

TEST_F(SplashLookTest, TheBallWearsTheChosenCharacterAndSaysNothingOfABadChoice) {
    struct Case {
        const char* name;
        int stored;
        bool owned;
        int worn;
    } cases[] = {
        {"an owned character", 2, true, 2},
        {"one not owned", 2, false, 0},
        {"one past the end", 99, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Prefs::SetInt(CharacterManager::Selected_Character_Key, c.stored);
        if (c.owned) Prefs::SetInt(CharacterInfo::OwnedFlagKey(GameAssets::Get().characters[2].name), 1);
        SplashLook* look = Load();
        ASSERT_NE(look, nullptr);
        const GameObject* character = CharacterManager::Instance()->characters[c.worn].original();
        EXPECT_EQ(look->model->gameObject().GetComponent<MeshFilter>()->sharedMesh,
                  character->GetComponent<MeshFilter>()->sharedMesh);
        EXPECT_EQ(look->model->gameObject().GetComponent<MeshRenderer>()->sharedMaterial,
                  character->GetComponent<MeshRenderer>()->sharedMaterial);
        // The gameplay screen is where a stored choice that cannot be worn is reported, once.
        for (const std::string& line : log)
            EXPECT_EQ(line.rfind("characters:", 0), std::string::npos) << line;
    }
}

}  // namespace
