// The ball's trail as the camera sees it while the built-in player rolls, changes lane and jumps: a
// ribbon that starts at the ball's outline and never crosses its face, widest and brightest where it
// starts, narrowing and fading to nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/autoplay.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "support/track_fixture.h"

using namespace platform;

namespace {

// True when `q` is drawn in front of the sphere's near face as seen from `eye`: the line of sight to it
// meets the sphere only beyond it.
bool InFrontOfTheSphere(const Vector3& eye, const Vector3& q, const Vector3& centre, float radius) {
    const Vector3 d = Normalize(q - eye);
    const float toQ = glm::length(q - eye);
    const float b = glm::dot(centre - eye, d);
    const float disc = b * b - (glm::dot(centre - eye, centre - eye) - radius * radius);
    if (disc <= 0.0f) return false;
    const float enters = b - std::sqrt(disc);
    return enters > 0.0f && toQ < enters;
}

class TrailTest : public TrackFixture {};

TEST_F(TrailTest, TheRibbonStartsAtTheBallsOutlineNeverCrossesItsFaceAndTapersToNothing) {
    LoadGameplay();
    AutoplayDriver player;
    TrailVertex strip[TrailRenderer::kMaxVertices];
    int drawn = 0, drawnInTheAir = 0, overTheFace = 0;
    for (int frame = 0; frame < 1800; ++frame) {
        player.Tick();
        Step();
        const PlayerController* pc = PlayerController::Instance();
        const Camera* cam = Camera::main();
        if (!pc || !cam || !pc->trail || !pc->trail->activeInHierarchy()) continue;
        const auto* trail = pc->trail->GetComponent<TrailRenderer>();
        const Vector3 eye = cam->transform().position();
        const int n = trail->BuildStrip(eye, strip);
        if (n == 0) continue;
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_TRUE(n >= 4 && n % 2 == 0 && n <= TrailRenderer::kMaxVertices) << n;
        ++drawn;
        const Vector3 centre = pc->transform().position();
        if (centre.y > 0.25f) ++drawnInTheAir;
        // Over every quad of the strip, edges and inside.
        for (int i = 0; i + 3 < n; i += 2)
            for (int a = 0; a <= 4; ++a)
                for (int b = 0; b <= 4; ++b) {
                    const Vector3 near = Lerp(strip[i].position, strip[i + 1].position, a / 4.0f);
                    const Vector3 far = Lerp(strip[i + 2].position, strip[i + 3].position, a / 4.0f);
                    overTheFace +=
                        InFrontOfTheSphere(eye, Lerp(near, far, b / 4.0f), centre, pc->sphereCollider->radius)
                            ? 1
                            : 0;
                }
        // It starts on the ball's outline on the screen, not apart from it.
        const Vector3 c = cam->WorldToScreenPoint(centre);
        const Vector3 rim = cam->WorldToScreenPoint(centre + cam->up() * pc->sphereCollider->radius);
        const Vector3 s0 = cam->WorldToScreenPoint(strip[0].position),
                      s1 = cam->WorldToScreenPoint(strip[1].position);
        const Vector2 from(s0), across = Vector2(s1) - Vector2(s0);
        const float t =
            std::clamp(glm::dot(Vector2(c) - from, across) / glm::dot(across, across), 0.0f, 1.0f);
        const float gap = glm::length(from + across * t - Vector2(c)) - glm::length(Vector2(rim - c));
        EXPECT_LT(std::abs(gap), 6.0f);
        // Widest and brightest where it starts, never widening or brightening on the way, nothing at the end.
        EXPECT_FLOAT_EQ(strip[0].fade, 1.0f);
        EXPECT_NEAR(Distance(strip[0].position, strip[1].position), trail->width, 1e-3f);
        EXPECT_EQ(strip[n - 1].fade, 0.0f);
        EXPECT_LT(Distance(strip[n - 2].position, strip[n - 1].position), 1e-4f);
        for (int i = 2; i < n; i += 2) {
            EXPECT_LE(strip[i].fade, strip[i - 2].fade);
            EXPECT_LE(Distance(strip[i].position, strip[i + 1].position),
                      Distance(strip[i - 2].position, strip[i - 1].position) + 1e-4f);
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(overTheFace, 0);
    EXPECT_GT(drawn, 1200);
    EXPECT_GT(drawnInTheAir, 40);
}

}  // namespace
