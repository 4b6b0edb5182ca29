/*
 * Start hides the button and launches CountStart, which suspends between digits and brings the
 * button back about 3.5 seconds later: half a second of lead-in plus one second for each digit. A
 * press asks for the ad first and then loads the play scene. Layout elements that are not set are
 * skipped.
 */
#include "ui/splash_screen.h"

#include "ads/orvane_manager_int.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/screen_sleep.h"

using namespace platform;

namespace {
constexpr int kGameplayScreen = 1;

void ShowAd() {
    // Without a manager the press still loads the scene.
    if (OrvaneManagerInt* ads = OrvaneManagerInt::Instance()) ads->ShowAd();
}
}  // namespace

void SplashScreen::Start() {
    if (StartBtn) StartBtn->gameObject().SetActive(false);
    StartSequence(CountStart());
    ScreenSleep::SetTimeout(ScreenSleep::NeverSleep);
}

// Hidden and shown again around each digit, so the label's own entrance plays for every one.
void SplashScreen::ShowCount(bool shown) {
    if (CountDown) CountDown->gameObject().SetActive(shown);
}

Sequence SplashScreen::CountStart() {
    co_await Seconds{0.5f};
    for (const char* digit : {"3", "2", "1"}) {
        ShowCount(false);
        if (CountDown) CountDown->text = digit;
        ShowCount(true);
        co_await Seconds{1.0f};
    }
    // The last digit is still up here, so it is hidden before the button appears.
    ShowCount(false);
    if (StartBtn) StartBtn->gameObject().SetActive(true);
}

void SplashScreen::StartBtnClick() {
    ShowAd();
    SceneManager::LoadScene(kGameplayScreen);
}

Sequence SplashScreen::MainScean() {
    co_await Seconds{2.0f};
    SceneManager::LoadScene(kGameplayScreen);
}

Sequence SplashScreen::Adshow() {
    ShowAd();
    co_await Seconds{0.5f};
    Debug::Log("Oskel Int Show");
}
