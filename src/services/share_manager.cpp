#include "services/share_manager.h"

#include "platform/device/data_dir.h"
#include "platform/device/screen_capture.h"
#include "platform/device/url.h"
#include "platform/share/share_sheet.h"

using namespace platform;

namespace KestrovGames {

ShareManager* ShareManager::instance_ = nullptr;

void ShareManager::Awake() {
    appUrl_ = appUrl;
    KeepFirstForTheRun(instance_, this);
}

void ShareManager::OnDestroy() {
    ReleaseIfKept(instance_, this);
}

void ShareManager::CreateScreenshot() {
    screenshotPath_ = (PersistentDataPath() / screenshotName).string();
    // Written once this frame has been drawn, not now. The capture puts a bare name in the data
    // directory itself: the full path would be joined to it a second time when it is relative. What is
    // shared is how the run ended: the scene, without the HUD and the banners over it.
    ScreenCapture::CaptureScreenshot(screenshotName, 1, CaptureOf::Scene);
}

void ShareManager::NativeShare() {
    share::NativeShare()
        .AddFile(screenshotPath_)
        .SetSubject(shareSubject)
        .SetText(shareText + " " + appUrl_)
        .Share();
}

std::string ShareManager::TweetLink() const {
    return titterAddress + "?text=" + Url::Escape(textToDisplay) + "&lang=" + Url::Escape(tweetLanguage);
}

std::string ShareManager::FeedDialogLink() const {
    // Every value is escaped like the tweet's: a description with spaces must not break the address.
    std::string link = feedDialogAddress + "?app_id=" + Url::Escape(fbAppID) + "&link=" + Url::Escape(appUrl);
    if (!pictureUrl.empty()) link += "&picture=" + Url::Escape(pictureUrl);
    link += "&caption=" + Url::Escape(caption) + "&description=" + Url::Escape(description);
    return link;
}

void ShareManager::TwitterShare() {
    Url::Open(TweetLink());
}

void ShareManager::FacebookShare() {
    Url::Open(FeedDialogLink());
}

}  // namespace KestrovGames
