// The sharing service on the gameplay screen: the death screenshot, the share sheet and the links.
#include <gtest/gtest.h>

#include "platform/device/data_dir.h"
#include "platform/device/image.h"
#include "platform/share/share_sheet.h"
#include "services/share_button.h"
#include "services/share_manager.h"
#include "support/game_fixture.h"

using namespace platform;
using KestrovGames::ShareManager;

namespace {

// The data directory is set before the screen loads. Tests that keep this path compare it as text,
// so the folder need not exist.
class ShareManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        SetPersistentDataPath("/data/tumbleron");
        LoadGameplay();
        Step();
        share = ShareManager::Instance();
        ASSERT_NE(share, nullptr);
    }
    ShareManager* share = nullptr;
};

TEST_F(ShareManagerTest, OneServiceSurvivesEveryReload) {
    SceneManager::LoadScene(screens::Gameplay);
    // The frames after the reload let the new screen's own copy of the service start and remove
    // itself.
    Step(2);
    EXPECT_EQ(ShareManager::Instance(), share);
    int copies = 0;
    // The pointer check above cannot see a leftover second copy, so the live objects are counted
    // as well.
    Runtime::Get().ForEachObject([&](GameObject& o) { copies += o.GetComponent<ShareManager>() ? 1 : 0; });
    EXPECT_EQ(copies, 1);
}

TEST_F(ShareManagerTest, TheScreenshotGoesToTheDataDirectoryAndTheSheetSharesIt) {
    // No path is given until a screenshot has been asked for, and afterwards it is known at once,
    // without waiting for the file.
    EXPECT_EQ(share->ScreenshotPath(), "");
    share->CreateScreenshot();
    EXPECT_EQ(share->ScreenshotPath(), "/data/tumbleron/screenshot.png");
    share->NativeShare();
    const share::Overlay* o = share::Showing();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->picturePath, "/data/tumbleron/screenshot.png");
    EXPECT_EQ(o->subject, "Share Via");
    // The configured address follows the message directly, so the message's trailing space is what
    // separates the two.
    EXPECT_EQ(o->text, "Can you beat my score!!! " + GameAssets::Get().share.appUrl);
}

TEST_F(ShareManagerTest, TheGameOverPanelShowsTheScreenshotOnceTheFileIsThere) {
    const auto dir = std::filesystem::path(TUMBLERON_TEST_TMP) / "screenshot-test";
    std::filesystem::create_directories(dir);
    // A real folder this time, since the picture is read back from disk.
    SetPersistentDataPath(dir);
    // A failed assertion below returns before the folder is removed, so a picture from such a run
    // may still lie here and would spoil the check for null.
    std::filesystem::remove(dir / "screenshot.png");
    share->CreateScreenshot();
    GameManager* gm = GameManager::Instance();
    EXPECT_EQ(gm->LoadedScrenshot(), nullptr);  // nothing drew it here
    // Four by two pixels at four bytes each; the odd shape shows a swapped width and height.
    Bitmap shot{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
    std::string error;
    ASSERT_TRUE(WritePng((dir / "screenshot.png").string(), shot, error)) << error;
    // The same call now succeeds, so the earlier miss must not be remembered as the answer.
    auto picture = gm->LoadedScrenshot();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(picture->height, 2);
    std::filesystem::remove_all(dir);
}

TEST_F(ShareManagerTest, TheTweetLinkEscapesItsValues) {
    share->titterAddress = "https://twitter.com/intent/tweet";
    // Spaces become plus signs and escapes use lower-case hex, so the colon is %3a. The text's own
    // trailing space is the plus before the next parameter.
    EXPECT_EQ(share->TweetLink(),
              "https://twitter.com/intent/tweet?text=Hey+Guys%21+Check+out+my+score%3a+&lang=en");
}

TEST_F(ShareManagerTest, TheFeedDialogLinkEscapesItsValuesAndLeavesAnEmptyPictureOut) {
    share->feedDialogAddress = "https://www.facebook.com/dialog/feed";
    share->fbAppID = "145";
    share->appUrl = "https://example.org/app?id=x";
    // An empty picture must drop the whole parameter, name included, rather than send it without a
    // value.
    share->pictureUrl = "";
    const std::string description =
        "Enjoy+Fun%2c+free+games%21+Challenge+yourself+or+share+with+friends.+Fun+and+easy+to+use+games.";
    EXPECT_EQ(share->FeedDialogLink(),
              "https://www.facebook.com/dialog/feed?app_id=145"
              "&link=https%3a%2f%2fexample.org%2fapp%3fid%3dx"
              "&caption=Check+out+My+New+Score%3a+&description=" +
                  description);
    share->pictureUrl = "https://example.org/p.png";
    const std::string link = share->FeedDialogLink();
    // With a picture set, its parameter stands between the link and the caption, and its address
    // is escaped like the link's.
    EXPECT_NE(
        link.find("&link=https%3a%2f%2fexample.org%2fapp%3fid%3dx&picture=https%3a%2f%2fexample.org%2fp.png"
                  "&caption="),
        std::string::npos);
    // A space never reaches the address unescaped.
    EXPECT_EQ(link.find(' '), std::string::npos);
}

TEST_F(ShareManagerTest, TheTextShareWaitsForTheEndOfTheFrameAndUsesTheChooser) {
    auto* button = CreateObject("ShareBtn")->AddComponent<ShareButton>();
    button->body = "https://example.org/app";
    Step();
    // The iOS handler is expected to show nothing on this platform, so the sheet seen later comes
    // from the Android one.
    button->OniOSTextSharingClick();
    EXPECT_EQ(share::Showing(), nullptr);
    button->OnAndroidTextSharingClick();
    EXPECT_EQ(share::Showing(), nullptr);  // not before the frame has ended
    // Completes the frame that the share is waiting for.
    Step();
    ASSERT_NE(share::Showing(), nullptr);
    EXPECT_EQ(share::Showing()->title, "Share Via");
    EXPECT_EQ(share::Showing()->subject, "Tumbleron");
    EXPECT_EQ(share::Showing()->text, "https://example.org/app");
}

}  // namespace
