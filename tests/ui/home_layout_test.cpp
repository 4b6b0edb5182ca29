// Where the home menu and the character screen put their buttons on phones of three shapes, with the ad
// banner up. Home: one banner at a time, the resting ball in full view above play, play big and low, the
// secondary buttons in one row along the bottom edge, clear of the banner and of each other. Characters:
// the price, the buy or select button and the arrows each in full view, none under another. Game over:
// restart first and biggest, the secondary buttons grouped in a row under it, nothing under anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/screens/finish_look.h"
#include "platform/scene/scene.h"
#include "support/game_fixture.h"
#include "ui/character_manager.h"
#include "ui/character_scroller.h"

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

// The lowest and highest screen rows of a ball's picture: points round its sphere seen through the camera.
void SphereRows(const Bounds& b, float& bottom, float& top) {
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
void BallRows(float& bottom, float& top) {
    SphereRows(PlayerController::Instance()->meshRender->bounds(), bottom, top);
}

// The phones' screens, in pixels: small, common and tall.
struct Phone {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
    float w() const { return static_cast<float>(width); }
    float h() const { return static_cast<float>(height); }
    // Reference units (a 1080 x 1920 design) to pixels.
    float k() const { return std::min(w() / 1080.0f, h() / 1920.0f); }
    // The safe margin along the screen's edges.
    float margin() const { return 0.04f * std::min(w(), h()); }
};
const Phone kPhones[] = {{540, 960}, {1080, 1920}, {1080, 2400}};

class HomeLayoutTest : public GameFixture {
  protected:
    // A fresh game on `phone`, with advertisements to show.
    void StartOn(const Phone& phone) {
        Restart();
        FillAds();
        Screen::SetSize(phone.width, phone.height);
    }
};

TEST_F(HomeLayoutTest, TheBallStaysInViewAbovePlayAndTheRowBelowClearsTheBanners) {
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.Name());
        StartOn(phone);
        LoadGameplay();
        Step(5 * 60);  // the banners load and show
        ASSERT_TRUE(Shown("playBtn"));
        // One banner on screen, never both networks' stacked.
        int banners = 0;
        for (const char* banner : kBanners) banners += Shown(banner) ? 1 : 0;
        ASSERT_EQ(banners, 1);
        const float k = phone.k(), w = phone.w(), h = phone.h(), margin = phone.margin();

        // The ball in full view, with room between it and play.
        float ballBottom = 0, ballTop = 0;
        BallRows(ballBottom, ballTop);
        const Rect play = RectOf("playBtn");
        EXPECT_GE(ballBottom - Top(play), 30.0f * k)
            << "ball from " << ballBottom << ", play to " << Top(play);
        EXPECT_LT(ballTop, h);

        // The title covers nothing that stands on the track ahead, short of where the fog hides it all.
        const Rect title = RectOf("gameNameTxt");
        int obstacles = 0;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (o.tag != "Finish" || !o.activeInHierarchy()) return;
            for (Transform* child : o.transform().children()) {
                auto* r = child->gameObject().GetComponent<MeshRenderer>();
                if (!r) continue;
                const Bounds b = r->bounds();
                const Vector3 eye = Camera::main()->transform().position();
                if (b.min().z - eye.z >= RenderSettings::Get().fogEnd) continue;
                ++obstacles;
                float lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
                for (int i = 0; i < 8; ++i) {
                    const Vector3 corner =
                        b.center + b.extents() * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
                    const Vector3 p = Camera::main()->WorldToScreenPoint(corner);
                    lo = std::min(lo, p.y);
                    hi = std::max(hi, p.y);
                    left = std::min(left, p.x);
                    right = std::max(right, p.x);
                }
                const bool apart =
                    hi < title.y || lo > Top(title) || right < title.x || left > title.x + title.width;
                EXPECT_TRUE(apart) << "an obstacle at z " << b.center.z << " under the title";
            }
        });
        EXPECT_GT(obstacles, 0) << "the track ahead has obstacles to keep clear of";

        // Play: the biggest target, low, in the thumb's reach.
        EXPECT_GE(play.width, 600.0f * k);
        EXPECT_GE(play.height, 160.0f * k);
        EXPECT_LT(play.center().y, 0.3f * h);

        // The secondary buttons: one row under play, at least 48 dp each, inside the safe margin, apart from
        // each other and above both banners.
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

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(HomeLayoutTest, TheCharactersPriceButtonsAndArrowsStayApartAndOnScreen) {
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.Name());
        StartOn(phone);
        // An owned character that cost coins, then the next one, not owned and affordable: both show their
        // price, the first with select and the second with buy.
        Prefs::SetInt("KESTROV_COINS", 1000);
        Prefs::SetInt("GEM", 1);
        Prefs::SetInt(CharacterManager::Selected_Character_Key, 1);
        SceneManager::LoadScene(screens::Character);
        Step(5 * 60);  // the banners load and show
        CharacterScroller* scroller = nullptr;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* c = o.GetComponent<CharacterScroller>()) scroller = c;
        });
        ASSERT_NE(scroller, nullptr);
        const float k = phone.k(), w = phone.w(), h = phone.h(), margin = phone.margin();
        for (const char* button : {"selectButonObject", "unlockBtn"}) {
            SCOPED_TRACE(button);
            if (button[0] == 'u') {
                ASSERT_EQ(UI::Click("nextCharacterBtn"), "");
                Step(60);
            }
            const char* const parts[] = {"characterPriceUI", "characterNameTxt", button,
                                         "previousCharacterBtn", "nextCharacterBtn"};
            for (const char* part : parts) ASSERT_TRUE(Shown(part)) << part;
            // Clear of the band a banner takes on the other screens, and of any banner up.
            float bannersTop = 136.0f * k;
            for (const char* banner : kBanners)
                if (Shown(banner)) bannersTop = std::max(bannersTop, Top(RectOf(banner)));
            for (std::size_t i = 0; i < std::size(parts); ++i) {
                const Rect r = RectOf(parts[i]);
                EXPECT_GE(r.x, margin - 0.5f) << parts[i];
                EXPECT_LE(r.x + r.width, w - margin + 0.5f) << parts[i];
                EXPECT_LE(Top(r), h - margin) << parts[i];
                EXPECT_GE(r.y - bannersTop, 20.0f * k) << parts[i] << " over the banner, not touching it";
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(Overlap(r, RectOf(parts[j]))) << parts[i] << " on " << parts[j];
            }
            // Each arrow level with the middle of the centred character's picture.
            float bottom = 0, top = 0;
            SphereRows(scroller->currentCharacter->GetComponent<MeshRenderer>()->bounds(), bottom, top);
            const float middle = 0.5f * (bottom + top);
            for (const char* arrow : {"previousCharacterBtn", "nextCharacterBtn"})
                EXPECT_NEAR(RectOf(arrow).center().y, middle, 4.0f * k) << arrow;
        }
    }
}

// The game-over panel after a death on a screen of `width` x `height`, its entrances finished.
class GameOverLayoutTest : public HomeLayoutTest {
  protected:
    void GameOverOn(int width, int height) {
        Restart();
        FillAds();
        Screen::SetSize(width, height);
        GameManager* gm = LoadGameplay();
        Step(5 * 60);  // the banners load and show
        ASSERT_EQ(UI::Click("playBtn"), "");
        Step(2);
        gm->GameOver();
        Step(2 * 60);
    }
    // The result card above the picture (it has no name of its own).
    static Rect ResultRect() {
        AttemptResultLook* look = nullptr;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* l = o.GetComponent<AttemptResultLook>()) look = l;
        });
        EXPECT_NE(look, nullptr);
        return look && look->root ? look->root->GetComponent<RectTransform>()->screenRect() : Rect{};
    }
};

TEST_F(GameOverLayoutTest, RestartComesFirstAndTheRestGroupCentredUnderItApartAndOnScreen) {
    const char* const group[] = {"shareBtn", "dailyRewardBtn", "freeCoinsBtn"};
    const char* const others[] = {"restartBtn", "coinEarnBtn",    "settingBtn",      "characterBtn",
                                  "rateAppBtn", "nativeShareBtn", "facebookShareBtn"};
    // Which of the group show: free coins only with a video to watch (never offline), the gift on its own
    // terms, share always.
    struct Shows {
        const char* name;
        bool in[3];
    } const cases[] = {
        {"all three", {true, true, true}},
        {"no free coins", {true, true, false}},
        {"no gift", {true, false, true}},
        {"share alone", {true, false, false}},
    };
    struct Size {
        int width, height;
    } const sizes[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {390, 844}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        GameOverOn(s.width, s.height);
        const float k = std::min(s.width / 1080.0f, s.height / 1920.0f);
        const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
        const float margin = 0.04f * std::min(w, h);
        float bannersTop = 136.0f * k;
        for (const char* banner : kBanners)
            if (Shown(banner)) bannersTop = std::max(bannersTop, Top(RectOf(banner)));
        for (const Shows& c : cases) {
            SCOPED_TRACE(c.name);
            for (int i = 0; i < 3; ++i) UI::Find(group[i])->gameObject().SetActive(c.in[i]);
            Step();

            std::vector<std::pair<std::string, Rect>> parts;
            for (const char* name : others) parts.emplace_back(name, RectOf(name));
            std::vector<Rect> row;
            for (int i = 0; i < 3; ++i)
                if (c.in[i]) {
                    row.push_back(RectOf(group[i]));
                    parts.emplace_back(group[i], row.back());
                }
            if (c.in[1]) parts.emplace_back("dailyRewardText", RectOf("dailyRewardText"));
            parts.emplace_back("shareImage", RectOf("shareImage"));
            parts.emplace_back("the result", ResultRect());
            for (std::size_t i = 0; i < parts.size(); ++i) {
                SCOPED_TRACE(parts[i].first);
                const Rect& r = parts[i].second;
                EXPECT_GE(r.x, margin - 0.5f);
                EXPECT_LE(r.x + r.width, w - margin + 0.5f);
                EXPECT_LE(Top(r), h - margin + 0.5f);
                EXPECT_GE(r.y - bannersTop, 20.0f * k) << "over the banner, not touching it";
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(Overlap(r, parts[j].second)) << "on " << parts[j].first;
            }
            for (const auto& [name, r] : parts)
                if (name.size() > 3 && name.compare(name.size() - 3, 3, "Btn") == 0) {
                    EXPECT_GE(std::min(r.width, r.height), 130.0f * k) << name;
                }

            // Restart stands out: bigger than any other button, and above the group, which is one row over
            // the services, evenly spaced and centred under restart whichever of it shows.
            const Rect restart = RectOf("restartBtn");
            const Rect services = RectOf("settingBtn");
            for (const auto& [name, r] : parts) {
                if (name == "restartBtn" || name.compare(name.size() - 3, 3, "Btn") != 0) continue;
                EXPECT_GT(restart.width * restart.height, 2.0f * r.width * r.height) << name;
                EXPECT_GT(restart.height, r.height) << name;
            }
            float middle = 0.0f;
            for (std::size_t i = 0; i < row.size(); ++i) {
                SCOPED_TRACE(i);
                middle += row[i].center().x / static_cast<float>(row.size());
                EXPECT_NEAR(row[i].center().y, row[0].center().y, 0.5f);
                EXPECT_GE(restart.y - Top(row[i]), 20.0f * k) << "under restart, not touching it";
                EXPECT_GE(row[i].y - Top(services), 20.0f * k) << "over the services, not touching them";
                if (i > 0) {
                    EXPECT_NEAR(row[i].center().x - row[i - 1].center().x, 230.0f * k, 1.0f);
                }
            }
            EXPECT_NEAR(middle, restart.center().x, 1.0f);
        }
    }
}

TEST_F(GameOverLayoutTest, TheDeathPictureKeepsTheShapeOfTheScreenItWasTakenOf) {
    struct Case {
        int width, height;  // the screen
        int shotW, shotH;   // the picture shown
    } const cases[] = {
        {540, 960, 540, 960},
        {1080, 1920, 1080, 1920},
        {1080, 2400, 1080, 2400},
        {390, 844, 390, 844},
        // A picture kept from a window of another shape.
        {1080, 1920, 1080, 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", a picture " +
                     std::to_string(c.shotW) + "x" + std::to_string(c.shotH));
        GameOverOn(c.width, c.height);
        ASSERT_TRUE(Shown("shareImage"));
        // Headless play takes no picture: give the panel one, as the window's capture would.
        UIManager::Instance()->shareImage->texture = std::make_shared<Texture>(c.shotW, c.shotH);
        Step();
        const Rect frame = RectOf("shareImage");
        const float shown = frame.width / frame.height;
        const float taken = static_cast<float>(c.shotW) / static_cast<float>(c.shotH);
        EXPECT_NEAR(shown / taken, 1.0f, 0.01f) << frame.width << " x " << frame.height;
        // A picture of this screen is no narrower than the 9:16 design's frame: a taller screen has the
        // height to spare.
        const float k = std::min(c.width / 1080.0f, c.height / 1920.0f);
        if (c.shotW * c.height == c.shotH * c.width) {
            EXPECT_GE(frame.width, 360.0f * k - 0.5f);
        }
        EXPECT_LE(Top(ResultRect()), c.height - 0.04f * std::min(c.width, c.height))
            << "the result on screen";
        EXPECT_GE(ResultRect().y, Top(frame)) << "the result above the picture";
    }
}

}  // namespace
