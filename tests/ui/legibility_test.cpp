// Every text the interface shows stands out from what is drawn behind it, by the accessibility
// guidelines' measure: 4.5:1, or 3:1 for large text (24 units and more on the 1080-wide design). The
// backdrop is worked out from the palette: the panels and buttons under the text laid over the scene, and
// the scene taken at both its brightest and its darkest, as either may be behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/colour.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

struct Drawn {
    Graphic* graphic;
    Rect rect;
    float alpha;
};

// What fails, one line each: the text, its ratio and what it needs.
std::vector<std::string> IllegibleTexts() {
    std::vector<Drawn> drawn;
    UI::ForEachGraphic([&](Graphic& g, const Rect& r, float alpha) { drawn.push_back({&g, r, alpha}); });
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        auto* text = dynamic_cast<Text*>(drawn[i].graphic);
        if (!text || text->text.empty() || drawn[i].alpha < 0.5f || text->color.a <= 0.0f) continue;
        const Vector2 at = drawn[i].rect.center();
        const float needed = text->fontSize >= 24.0f ? 3.0f : 4.5f;
        float worst = 21.0f;
        for (Color scene : {Color{1, 1, 1, 1}, Color{0, 0, 0, 1}}) {
            Color behind = scene;
            for (std::size_t j = 0; j < i; ++j) {
                auto* img = dynamic_cast<UIImage*>(drawn[j].graphic);
                if (auto* raw = dynamic_cast<RawImage*>(drawn[j].graphic); raw && drawn[j].rect.Contains(at))
                    behind = scene;  // a picture of the scene
                if (!img || img->icon != Icon::None || img->ringThickness > 0.0f ||
                    !drawn[j].rect.Contains(at))
                    continue;
                if (img->type == UIImage::Type::Filled && img->fillAmount < 1.0f) continue;
                Color c = img->color;
                c.a *= drawn[j].alpha;
                behind = colour::Over(c, behind);
            }
            Color ink = text->color;
            ink.a *= drawn[i].alpha;
            float ratio = text->outline.a >= 0.9f ? colour::Contrast(text->color, text->outline)
                                                  : colour::Contrast(colour::Over(ink, behind), behind);
            worst = std::min(worst, ratio);
        }
        if (worst < needed) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " %.2f:1, needs %.1f:1", worst, needed);
            failures.push_back("\"" + text->text + "\" (" + text->gameObject().name + ")" + buf);
        }
    }
    return failures;
}

void ShowAll(GameObject& o) {
    o.SetActive(true);
    for (Transform* child : o.transform().children()) ShowAll(child->gameObject());
}

class LegibilityTest : public GameFixture {
  protected:
    // Shows one panel of the gameplay screen, all its parts, alone over the scene.
    void OnlyPanel(const std::string& name) {
        const char* panels[] = {"gameplayUI",           "reviveUI",   "endGameUI",
                                "rewardedCoinsControl", "panelImage", "QuitDilog"};
        for (const char* p : panels)
            if (RectTransform* r = UI::Find(p)) r->gameObject().SetActive(false);
        RectTransform* r = UI::Find(name);
        ASSERT_NE(r, nullptr) << name;
        ShowAll(r->gameObject());
        Step(30);  // entrances finish
    }
};

TEST_F(LegibilityTest, EveryTextOfTheGameplayScreenReads) {
    for (const char* panel : {"gameplayUI", "reviveUI", "endGameUI", "rewardedCoinsControl", "QuitDilog"}) {
        SCOPED_TRACE(panel);
        Restart();
        LoadGameplay();
        Step(30);
        OnlyPanel(panel);
        EXPECT_EQ(IllegibleTexts(), std::vector<std::string>{});
    }
}

TEST_F(LegibilityTest, EveryTextOfTheSplashAndCharacterScreensReads) {
    for (const char* screen : {"Splash", "Character"}) {
        SCOPED_TRACE(screen);
        Restart();
        SceneManager::LoadScene(screen);
        Step(5 * 60);  // the countdown is over, the start button up
        EXPECT_EQ(IllegibleTexts(), std::vector<std::string>{});
    }
}

}  // namespace
