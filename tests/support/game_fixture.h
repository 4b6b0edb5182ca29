#pragma once
// Builds the real gameplay screen on the headless runtime for unit tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_assets.h"
#include "app/screens/screens.h"
#include "game_flow/game_manager.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/reachability.h"
#include "platform/input/input.h"
#include "platform/lifecycle/app_focus.h"
#include "platform/prefs/prefs.h"
#include "platform/share/share_sheet.h"
#include "platform/ui/ui.h"
#include "player/player_controller.h"
#include "support/fresh_process.h"
#include "ui/ui_manager.h"

class GameFixture : public FreshProcessTest {
  protected:
    void SetUp() override {
        ResetProcess();
        platform::Random::Seed(1234);
        // The ad networks have nothing to show unless a test asks for ads (FillAds): an advertisement
        // would hold game time still in the middle of tests about something else.
        platform::ads::Behaviour quiet;
        quiet.orvane.fillRate = quiet.pellar.fillRate = 0.0f;
        platform::ads::Configure(quiet);
        platform::Network::SetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        platform::Debug::SetEcho(false);
        platform::Debug::SetSink([this](const std::string& line) { log.push_back(line); });
        if (!GameAssets::Loaded()) GameAssets::Load(TUMBLERON_ASSET_DIR);
        platform::Screen::SetSize(540, 960);
        screens::RegisterAll();
    }
    void TearDown() override {
        ResetProcess();
        platform::Debug::SetSink({});
        platform::Debug::SetEcho(true);
    }
    // Loads "Gameplay"; nothing has run its first frame yet, so the controller's configuration can still be
    // changed before Step().
    GameManager* LoadGameplay() {
        platform::SceneManager::LoadScene(screens::Gameplay);
        return GameManager::Instance();
    }
    // Frames of frameSeconds each.
    void Step(int frames = 1) { FreshProcessTest::Step(frames, frameSeconds); }
    // How long each Step() frame is: a faster or a slower device than the usual 60 frames a second.
    float frameSeconds = 1.0f / 60.0f;
    // Tests of the ball answer the revive offer themselves: without its UI manager, Revive stays until
    // they do (the interface would end it at once, as no rewarded video is ever loaded here).
    void WithoutInterface() {
        if (UIManager* ui = UIManager::Instance()) ui->SetEnabled(false);
    }
    // Steps until `done` holds (checked after every frame); the number of frames, or -1 after `max`.
    int StepUntil(const std::function<bool()>& done, int max = 600) {
        for (int i = 1; i <= max; ++i) {
            Step();
            if (done()) return i;
        }
        ADD_FAILURE() << "condition not met within " << max << " frames";
        return -1;
    }
    // A fresh process state in the middle of a test.
    void Restart() {
        TearDown();
        SetUp();
        frameSeconds = 1.0f / 60.0f;
        log.clear();
    }
    bool Logged(const std::string& line) const {
        for (auto& l : log)
            if (l == line) return true;
        return false;
    }
    // Both networks fill every load, after their usual latency.
    void FillAds() { platform::ads::Configure({}); }
    // The log without the ad components' lines, which come on the networks' own schedule.
    std::vector<std::string> GameLog() const {
        std::vector<std::string> lines;
        for (auto& l : log)
            if (l != "Show Pellar Baner" && l.rfind("Zupo+", 0) != 0 &&
                l != "HandleAdClosed event received" && l != "AdShow")
                lines.push_back(l);
        return lines;
    }
    std::vector<std::string> log;
};
