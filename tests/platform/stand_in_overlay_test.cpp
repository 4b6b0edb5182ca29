// What the stand-in networks and share sheet show over the game, as interface elements.
#include <gtest/gtest.h>

#include "platform/ads/ad_networks.h"
#include "platform/ads/orvane_sdk.h"
#include "platform/ads/pellar_sdk.h"
#include "platform/share/share_sheet.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

class StandInOverlayTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        FillAds();
        LoadGameplay();
        Step();
    }
    bool Shown(const std::string& name) {
        for (const auto& n : UI::ShownNames())
            if (n == name) return true;
        return false;
    }
    // Looks at direct children only and returns an empty string when none has the name. The
    // element must exist, and the named child must carry a Text component.
    std::string TextUnder(const std::string& element, const std::string& child) {
        for (Transform* t : UI::Find(element)->transform().children())
            if (t->gameObject().name == child) return t->gameObject().GetComponent<Text>()->text;
        return "";
    }
};

TEST_F(StandInOverlayTest, TheAdCoversTheScreenCountsDownAndItsCloseButtonEndsIt) {
    EXPECT_FALSE(Shown("adPanel"));
    // Click answers with the reason a press could not land, and with an empty string when it did.
    EXPECT_EQ(UI::Click("adCloseBtn"), "hidden");
    ads::orvane::InterstitialAd ad("unit");
    ad.LoadAd(ads::orvane::BuildRequest());
    StepUntil([&] { return ad.IsLoaded(); });
    ad.Show();
    Step();
    EXPECT_TRUE(Shown("adPanel"));
    EXPECT_TRUE(Shown("adCloseBtn"));
    EXPECT_EQ(TextUnder("adPanel", "Countdown"), "5");
    Step(61);
    EXPECT_EQ(TextUnder("adPanel", "Countdown"), "4");
    // Pressed like a finger at its centre.
    EXPECT_EQ(UI::Click("adCloseBtn"), "");
    Step(2);
    EXPECT_EQ(ads::Showing(), nullptr);
    EXPECT_FALSE(Shown("adPanel"));
}

TEST_F(StandInOverlayTest, BannersSitAtTheBottomCentreInsideTheScreen) {
    // The game shows one network's banner; the other's is asked for here, so both are up at once.
    ads::pellar::Initialize("test", true);
    StepUntil([] { return ads::pellar::IsReady(ads::pellar::kBannerPlacement); }, 900);
    ads::pellar::Banner::Show(ads::pellar::kBannerPlacement);
    // Both banners have to be up before their rectangles are read, and they may appear in
    // different frames.
    StepUntil([&] { return Shown("orvaneBanner") && Shown("pellarBanner"); }, 900);
    const float width = static_cast<float>(Screen::width());
    for (const char* name : {"orvaneBanner", "pellarBanner"}) {
        Rect r = UI::Find(name)->screenRect();
        EXPECT_GE(r.x, 0.0f) << name;
        EXPECT_LE(r.x + r.width, width) << name;
        // Compares centres with a tolerance of one unit: on a screen 1080 wide, a banner 320 wide
        // passes with its left edge between 379 and 381.
        EXPECT_NEAR(r.x + r.width / 2, width / 2, 1.0f) << name;
        // The y coordinate grows upwards from the bottom edge, so a small value means low on the
        // screen.
        EXPECT_LT(r.y, Screen::height() * 0.2f) << name;
    }
    // Stacked, not on top of each other.
    Rect a = UI::Find("orvaneBanner")->screenRect(), b = UI::Find("pellarBanner")->screenRect();
    // Either banner may be the lower one. It must end at or below the start of the other, so
    // touching edges pass and any overlap fails.
    EXPECT_TRUE(a.y + a.height <= b.y || b.y + b.height <= a.y);
}

TEST_F(StandInOverlayTest, TheShareOverlayShowsWhatIsSharedUntilClosed) {
    // The overlay appears only if no system sheet takes the request, so this test depends on none
    // being installed.
    share::NativeShare()
        .SetTitle("Share")
        .SetSubject("Share Via")
        .SetText("Beat me https://example.org")
        .Share();
    Step();
    EXPECT_TRUE(Shown("sharePanel"));
    EXPECT_EQ(UI::Click("shareCloseBtn"), "");
    Step(2);
    EXPECT_FALSE(Shown("sharePanel"));
    EXPECT_EQ(share::Showing(), nullptr);
}

}  // namespace
