// Where the home menu puts its buttons on phones of three shapes, with the ad banner up: one banner at a
// time, the resting ball in full view above play, play big and low, the secondary buttons in one row along
// the bottom edge, clear of the banner and of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/scene.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

const char* const kSecondary[] = {"settingBtn", "characterBtn", "rateAppBtn", "nativeShareBtn",
                                  "facebookShareBtn"};
const char* const kBanners[] = {"orvaneBanner", "pellarBanner"};

Rect RectOf(const char* name) {
    RectTransform* r = UI::Find(name);
    EXPECT_NE(r, nullptr) << name;
    return r ? r->screenRect() : Rect{};
}
bool Shown(const char* name) {
    RectTransform* r = UI::Find(name);
    return r && r->gameObject().activeInHierarchy();
}
float Top(const Rect& r) {
    return r.y + r.height;
}

// The lowest and highest screen rows of the ball's picture: points round its sphere seen through the camera.
void BallRows(float& bottom, float& top) {
    const Bounds b = PlayerController::Instance()->meshRender->bounds();
    const float radius = b.extents().x;
    bottom = 1e9f;
    top = -1e9f;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j <= 32; ++j) {
            const float around = 6.2831853f * static_cast<float>(i) / 64.0f;
            const float up = 3.1415927f * (static_cast<float>(j) / 32.0f - 0.5f);
            const Vector3 p = b.center + radius * Vector3(std::cos(up) * std::cos(around), std::sin(up),
                                                          std::cos(up) * std::sin(around));
            const float y = Camera::main()->WorldToScreenPoint(p).y;
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
}

class HomeLayoutTest : public GameFixture {};

TEST_F(HomeLayoutTest, TheBallStaysInViewAbovePlayAndTheRowBelowClearsTheBanners) {
    struct Size {
        int width, height;
    } sizes[] = {{540, 960}, {1080, 1920}, {1080, 2400}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Restart();
        FillAds();
        Screen::SetSize(s.width, s.height);
        LoadGameplay();
        Step(5 * 60);  // the banners load and show
        ASSERT_TRUE(Shown("playBtn"));
        // One banner on screen, never both networks' stacked.
        int banners = 0;
        for (const char* banner : kBanners) banners += Shown(banner) ? 1 : 0;
        ASSERT_EQ(banners, 1);
        // Reference units (a 1080 x 1920 design) to pixels.
        const float k = std::min(s.width / 1080.0f, s.height / 1920.0f);
        const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);

        // The ball in full view, with room between it and play.
        float ballBottom = 0, ballTop = 0;
        BallRows(ballBottom, ballTop);
        const Rect play = RectOf("playBtn");
        EXPECT_GE(ballBottom - Top(play), 30.0f * k)
            << "ball from " << ballBottom << ", play to " << Top(play);
        EXPECT_LT(ballTop, h);

        // Play: the biggest target, low, in the thumb's reach.
        EXPECT_GE(play.width, 600.0f * k);
        EXPECT_GE(play.height, 160.0f * k);
        EXPECT_LT(play.center().y, 0.3f * h);

        // The secondary buttons: one row under play, at least 48 dp each, inside the safe margin, apart from
        // each other and above both banners.
        const float margin = 0.04f * std::min(w, h);
        float bannersTop = 0;
        for (const char* banner : kBanners)
            if (Shown(banner)) bannersTop = std::max(bannersTop, Top(RectOf(banner)));
        const Rect first = RectOf(kSecondary[0]);
        float lastRight = 0;
        for (const char* name : kSecondary) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(Shown(name));
            const Rect r = RectOf(name);
            EXPECT_NEAR(r.y, first.y, 0.5f);
            EXPECT_GE(std::min(r.width, r.height), 130.0f * k);
            EXPECT_GE(r.x, margin);
            EXPECT_LE(r.x + r.width, w - margin);
            EXPECT_GE(r.y, 0.04f * h);
            EXPECT_GE(r.x - lastRight, 20.0f * k);
            lastRight = r.x + r.width;
            EXPECT_GE(play.y - Top(r), 20.0f * k) << "under play, not touching it";
            EXPECT_GE(r.y - bannersTop, 20.0f * k) << "over the banner, not touching it";
        }
    }
}

}  // namespace
