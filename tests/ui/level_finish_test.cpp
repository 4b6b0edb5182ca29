// The level's finish on the real gameplay screen: the finishing platform's caption, centred on the screen
// in the interface's typeface, and the coins taken on this level counted up, over the fading cover.
#include <gtest/gtest.h>

#include <string>

#include "app/screens/finish_look.h"
#include "game_flow/end_platform_controller.h"
#include "platform/ui/ui.h"
#include "services/coin_manager.h"
#include "support/track_fixture.h"

using namespace platform;

namespace {

struct ScreenSize {
    int width, height;
};

class LevelFinishTest : public TrackFixture {
  protected:
    static LevelFinishLook* Look() {
        LevelFinishLook* found = nullptr;
        Runtime::Get().ForEachObject([&](GameObject& o) {
            if (auto* l = o.GetComponent<LevelFinishLook>()) found = l;
        });
        return found;
    }
};

TEST_F(LevelFinishTest, TheCaptionComesUpCentredAndTheLevelsCoinsAreCounted) {
    for (const ScreenSize& s : {ScreenSize{540, 960}, ScreenSize{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Restart();
        Screen::SetSize(s.width, s.height);
        Prefs::SetInt(KestrovGames::CoinManager::PPK_COINS, 40);  // coins from earlier levels
        Begin(QuietRow(9));
        LevelFinishLook* look = Look();
        ASSERT_NE(look, nullptr);
        ASSERT_FALSE(look->root->activeInHierarchy()) << "nothing shows before the finish";
        gm->PlayingGame();
        // The ball takes a few coins on its way, off to one side of the track.
        ball->transform().SetPosition({2.0f, 0.0f, ball->transform().position().z});
        KestrovGames::CoinManager::Instance()->AddCoins(7);
        Step(10);
        gm->PassLevel();
        Step(static_cast<int>(look->countTime * 60.0f) + 5);

        ASSERT_TRUE(look->root->activeInHierarchy());
        EXPECT_EQ(look->title->text, gm->endPlatformControl->nextLevelText->text);
        EXPECT_EQ(look->title->text, "LEVEL 2");
        EXPECT_EQ(look->coinsText->text, "+7");
        // Centred on the screen, wherever the ball and the camera are, and inside it.
        const Rect caption = look->title->rectTransform()->screenRect();
        EXPECT_NEAR(caption.center().x, s.width * 0.5f, 1.0f);
        EXPECT_GE(caption.x, 0.0f);
        EXPECT_LE(caption.x + caption.width, static_cast<float>(s.width));
        EXPECT_NEAR(caption.center().y, s.height * 0.5f, s.height * 0.15f);
    }
}

TEST_F(LevelFinishTest, TheGameOverPanelShowsTheLevelReachedAndTheAttemptsCoins) {
    Prefs::SetInt(GameManager::MaxPassedLevel_PPK, 4);
    Prefs::SetInt(KestrovGames::CoinManager::PPK_COINS, 40);
    gm = LoadGameplay();
    gm->levelsData = {QuietRow(30)};
    Step();
    AttemptResultLook* result = nullptr;
    Runtime::Get().ForEachObject([&](GameObject& o) {
        if (auto* l = o.GetComponent<AttemptResultLook>()) result = l;
    });
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->root->activeInHierarchy()) << "the home menu has no result";
    gm->PlayingGame();
    Step(10);
    KestrovGames::CoinManager::Instance()->AddCoins(5);
    gm->GameOver();
    // The game-over panel comes up a moment later, with the result on it.
    StepUntil([&] { return result->root->activeInHierarchy(); }, 180);
    // The level played, not the checkpoint the game falls back to.
    EXPECT_EQ(result->levelText->text, "LEVEL 4");
    EXPECT_EQ(result->coinsText->text, "+5");
}

}  // namespace
