#pragma once
// Screenshots at each death, and sharing them: the system share sheet, and the web share pages of
// Twitter and Facebook opened in the browser. One instance for the whole run of the app.
#include <string>

#include "platform/core/runtime.h"

namespace KestrovGames {

class ShareManager : public platform::Component {
  public:
    static ShareManager* Instance() { return instance_; }

    std::string screenshotName = "screenshot.png";
    std::string shareText = "Can you beat my score!!!";
    std::string shareSubject = "Share Via";
    std::string appUrl;
    std::string titterAddress;
    std::string textToDisplay = "Hey Guys! Check out my score: ";
    std::string tweetLanguage = "en";
    std::string feedDialogAddress;
    std::string fbAppID;
    std::string caption = "Check out My New Score: ";
    std::string pictureUrl;
    std::string description =
        "Enjoy Fun, free games! Challenge yourself or share with friends. Fun and easy to use games.";

    const std::string& ScreenshotPath() const { return screenshotPath_; }
    const std::string& AppUrl() const { return appUrl_; }

    void CreateScreenshot();
    void NativeShare();
    void TwitterShare();
    void FacebookShare();
    // The two links, as opened.
    std::string TweetLink() const;
    std::string FeedDialogLink() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    static ShareManager* instance_;
    std::string screenshotPath_;
    std::string appUrl_;
};

}  // namespace KestrovGames
