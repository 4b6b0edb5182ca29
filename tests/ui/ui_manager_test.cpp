// The gameplay screen's interface on the real layout: what shows when, the buttons, the timed
// sequences and the auto-pause.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/coin_earn_ads.h"
#include "ads/orvane_managervideo.h"
#include "app/screens/colour.h"
#include "platform/device/clock.h"
#include "platform/device/data_dir.h"
#include "platform/device/image.h"
#include "platform/lifecycle/app_focus.h"
#include "services/coin_manager.h"
#include "services/daily_reward_manager.h"
#include "services/share_manager.h"
#include "services/sound_manager.h"
#include "support/files.h"
#include "support/game_fixture.h"

using namespace platform;
using KestrovGames::SoundManager;

namespace {

// The tests count time in frames, so a bound can be exact: kSecond - 1 is the last frame before a
// one-second change and one more Step lands on it.
constexpr int kSecond = 60;  // frames

// Preferences, network state and static game fields that a test wants on the screen are set before
// Enter, which loads the screen. The gm and ui pointers belong to the screen Enter loaded: after
// Restart, Enter must run again to renew them, and after a button that reloads the scene a test
// asks Instance() afresh.
class UIManagerTest : public GameFixture {
  protected:
    // The gameplay screen after its first frame.
    void Enter() {
        gm = LoadGameplay();
        Step();
        ui = UIManager::Instance();
        // ASSERT macros return from the function they stand in, which is why the helpers that use
        // them return void.
        ASSERT_NE(ui, nullptr);
    }
    // An exact match of the whole name against the list of what is on screen now. An element that
    // exists but is hidden gives false, and so does a misspelt name, so a bare
    // EXPECT_FALSE(Shown(...)) depends on the spelling.
    bool Shown(const std::string& name) {
        for (const auto& n : UI::ShownNames())
            if (n == name) return true;
        return false;
    }
    // Presses a named button as a finger would and lets the release land.
    void Click(const std::string& name) {
        // UI::Click answers with an empty string when the press was accepted and otherwise with
        // the reason it was not, such as "hidden" or "covered".
        ASSERT_EQ(UI::Click(name), "") << name;
        // The press and the release land in successive frames, and the button acts on the release.
        // Tests that count frames from the press itself call UI::Click directly instead of this
        // helper.
        Step(2);
    }
    // The name must be that of an existing element which carries the Text component itself;
    // neither lookup is checked for null.
    std::string TextOf(const std::string& name) {
        return UI::Find(name)->gameObject().GetComponent<Text>()->text;
    }
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
};

TEST_F(UIManagerTest, FirstEntryShowsTheHomeMenuWithPlayAndHidesTheRest) {
    Enter();
    EXPECT_EQ(gm->GetGameState(), GameState::Prepare);
    // The whole list is compared, so an extra element fails the test as surely as a missing one.
    // The order counts too: names are expected alphabetically.
    EXPECT_EQ(UI::ShownNames(), (std::vector<std::string>{"characterBtn", "coinEarnBtn", "endGameUI",
                                                          "facebookShareBtn", "gameNameTxt", "nativeShareBtn",
                                                          "playBtn", "rateAppBtn", "settingBtn"}));
}

TEST_F(UIManagerTest, PlayStartsTheAttemptWithTheInPlayPanelAndTheLevel) {
    // Stored before Enter, since the screen takes its level from here. The value is shown as it
    // is: 5 stored reads "Level: 5", not 6.
    Prefs::SetInt(GameManager::MaxPassedLevel_PPK, 5);
    Enter();
    Click("playBtn");
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    EXPECT_EQ(TextOf("levelTxt"), "Level: 5");
    EXPECT_EQ(UI::ShownNames(), (std::vector<std::string>{"coinsTxt", "gameplayUI", "levelTxt", "pauseBtn"}));
    EXPECT_EQ(PlayerController::Instance()->GetPlayerState(), PlayerState::Living);
    EXPECT_EQ(PlayerController::Instance()->transform().position().y, 0.0f) << "the press was no jump";
}

TEST_F(UIManagerTest, EntryByRestartShowsNoMenuAndPlaysAtOnce) {
    // Both statics outlive a scene, which is how one screen tells the next to skip the menu and at
    // which level to play. They have to be set before the load.
    GameManager::IsRestart = true;
    GameManager::CurrentLevel = 3;
    Enter();
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    EXPECT_EQ(TextOf("levelTxt"), "Level: 3");
    EXPECT_FALSE(Shown("endGameUI"));
    EXPECT_TRUE(Shown("gameplayUI"));
}

TEST_F(UIManagerTest, ResumeCountsThreeTwoOneZeroOverFourSecondsOnAHalfDarkCover) {
    Enter();
    Click("playBtn");
    Click("pauseBtn");
    EXPECT_EQ(gm->GetGameState(), GameState::Pause);
    EXPECT_TRUE(Shown("unPauseBtn"));
    EXPECT_FALSE(Shown("pauseBtn"));
    ASSERT_EQ(UI::Click("unPauseBtn"), "");
    Step(2);  // the release presses it
    EXPECT_TRUE(Shown("panelImage"));
    EXPECT_FLOAT_EQ(ui->panelImage->color.a, 0.65f);
    EXPECT_EQ(UI::Click("pauseBtn"), "covered") << "the cover takes presses while it counts";
    // Starts with the digit already showing and then grows only when the text changes, so 240
    // frames of counting leave four entries rather than 240.
    std::vector<std::string> digits{TextOf("unPauseCountDownTxt")};
    int frames = 0;
    // The limit of 600 frames makes a count that gets stuck fail the checks below instead of
    // hanging the run.
    while (gm->GetGameState() == GameState::Pause && frames < 10 * kSecond) {
        Step();
        ++frames;
        if (TextOf("unPauseCountDownTxt") != digits.back()) digits.push_back(TextOf("unPauseCountDownTxt"));
    }
    EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1", "0"}));
    // Counted from after the two frames of the resume press, so the four digits take one second
    // each: 4 x 60 = 240 frames exactly.
    EXPECT_EQ(frames, 4 * kSecond);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing);
    EXPECT_FALSE(Shown("panelImage"));
    EXPECT_FALSE(Shown("unPauseCountDownTxt"));
    EXPECT_TRUE(Shown("pauseBtn"));
}

TEST_F(UIManagerTest, OnlyARunInPlayPausesAndTheCountResumesOnlyThePauseItBeganIn) {
    std::vector<GameState> raised;
    platform::Subscription heard;
    auto watch = [&] {
        raised.clear();
        // Assigning the new subscription replaces the old one, and the list is cleared with it, so
        // each watch() records just the changes raised from that point on.
        heard = GameManager::GameStateChanged.Subscribe([&](GameState s) { raised.push_back(s); });
    };
    for (GameState state :
         {GameState::Prepare, GameState::Revive, GameState::GameOver, GameState::PassLevel}) {
        SCOPED_TRACE(GameStateName(state));
        Restart();
        Enter();
        // The state is forced before watch(), so this change is not in the list and whatever is
        // recorded comes from the two buttons or from the state's own course.
        gm->SetGameState(state);
        watch();
        ui->PauseBtn();
        Step();
        ui->UnPauseBtn();
        // Longer than the four-second count, so a count wrongly started here would have had time
        // to raise Playing.
        Step(5 * kSecond);
        // The revive offer runs out into the game over by itself; nothing pauses or plays.
        for (GameState s : raised) EXPECT_TRUE(s == GameState::GameOver) << GameStateName(s);
        EXPECT_FALSE(Shown("unPauseBtn"));
        heard.Reset();
    }

    // The run ends while the count before play runs (offline, the death goes on to the game over): it
    // stays ended.
    Restart();
    Network::SetReachability(NetworkReachability::NotReachable);
    Enter();
    Click("playBtn");
    ui->PauseBtn();
    ui->UnPauseBtn();
    Step(kSecond);
    watch();
    gm->Revive();
    // The count is one second old when the run ends, so four more seconds carry the test past the
    // moment, at four seconds, when it would have resumed play.
    Step(4 * kSecond);
    ASSERT_GE(raised.size(), 2u);
    // The first entry is the change to Revive; the game over follows it a second later, as there
    // is no video to offer.
    EXPECT_EQ(raised[1], GameState::GameOver);
    for (GameState s : raised) EXPECT_NE(s, GameState::Playing) << "the finished run resumed";
    heard.Reset();

    // A second press while it counts starts no second count.
    Restart();
    // The part above went offline; this one sets the network back before its screen is loaded.
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Enter();
    Click("playBtn");
    ui->PauseBtn();
    watch();
    ui->UnPauseBtn();
    Step(2 * kSecond);
    ui->UnPauseBtn();
    Step(2 * kSecond);
    // Four seconds after the first press play has resumed once. Had the press at two seconds
    // restarted the count, the game would still be paused and the list empty.
    EXPECT_EQ(raised, std::vector<GameState>{GameState::Playing});
    ui->PauseBtn();
    // A second count begun at two seconds would end at six, which is two seconds into this new
    // pause. Waiting three seconds would catch it as a third entry, Playing.
    Step(3 * kSecond);
    EXPECT_EQ(raised, (std::vector<GameState>{GameState::Playing, GameState::Pause}))
        << "the first count must not resume the second pause";
    heard.Reset();
}

TEST_F(UIManagerTest, ADeathWithNoVideoSkipsTheReviveAndShowsTheGameOverLookASecondLater) {
    // Offline: no network has a video to offer.
    Network::SetReachability(NetworkReachability::NotReachable);
    Enter();
    Click("playBtn");
    // Emptied so that the messages looked for below can come only from this death and not from
    // loading or starting the game.
    log.clear();
    gm->Revive();
    EXPECT_TRUE(Logged("RealCall"));
    // Frame 59 must still be in Revive and frame 60 in GameOver. The same pair of checks then
    // times the panel, one further second after the game over.
    Step(kSecond - 1);
    EXPECT_EQ(gm->GetGameState(), GameState::Revive);
    Step();
    EXPECT_TRUE(Logged("skip ads"));
    EXPECT_EQ(gm->GetGameState(), GameState::GameOver);
    Step(kSecond - 1);
    EXPECT_FALSE(Shown("restartBtn"));
    Step();
    for (const char* name : {"endGameUI", "restartBtn", "shareBtn", "shareImage", "dailyRewardBtn"})
        EXPECT_TRUE(Shown(name)) << name;
    for (const char* name : {"gameplayUI", "reviveUI", "playBtn", "gameNameTxt", "freeCoinsBtn"})
        EXPECT_FALSE(Shown(name)) << name;
}

TEST_F(UIManagerTest, RestartReplaysTheLastCheckpointAtOnce) {
    Prefs::SetInt(GameManager::MaxPassedLevel_PPK, 5);
    Enter();
    Click("playBtn");
    // Set apart from the stored 5 so that the two can be told apart: the attempt had got to level
    // 7, and the replay must go back to 5.
    GameManager::CurrentLevel = 7;
    gm->GameOver();
    Step(kSecond + 1);
    ASSERT_EQ(UI::Click("restartBtn"), "");
    // Press, release, the load at the end of the next frame, the new screen's first frame.
    EXPECT_EQ(StepUntil([] { return GameManager::Instance()->GetGameState() == GameState::Playing; }, 10), 4);
    // Fetched again because the restart loaded a new screen; gm still points to the manager of the
    // one that was left.
    GameManager* next = GameManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetGameState(), GameState::Playing);
    EXPECT_LT(PlayerController::Instance()->transform().position().z, 1.0f) << "a fresh attempt";
    EXPECT_EQ(GameManager::CurrentLevel, 5);
    EXPECT_EQ(TextOf("levelTxt"), "Level: 5");
    EXPECT_FALSE(Shown("endGameUI"));
}

TEST_F(UIManagerTest, TheReviveOfferDrainsOverItsTimeOrEndsQuietlyWhenAnswered) {
    for (bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "skipped" : "left alone");
        Restart();
        Enter();
        Click("playBtn");
        gm->SetReviveWaitTime(2.0f);
        // The offer as a loaded video would make it: the UI's own reaction (no video here) is held back.
        ui->SetEnabled(false);
        gm->SetGameState(GameState::Revive);
        ui->SetEnabled(true);
        ui->reviveUI->SetActive(true);
        // The countdown is started by hand because the UI was disabled while the state changed and
        // so did not start its own sequence. The panel is made active by hand for the same reason.
        ui->StartSequence(ui->ReviveCountDown());
        Step(kSecond);
        // One second of a two-second offer leaves half the cover. The tolerance of 0.02 is a
        // little over two frames, each frame draining 1/120.
        EXPECT_NEAR(ui->reviveCoverImg->fillAmount, 0.5f, 0.02f);
        if (answered) {
            int gameOvers = 0;
            // The subscription lasts as long as this variable, so it must be kept by name through
            // the checks. The comparison adds 1 for a game over and 0 for other states.
            auto heard = GameManager::GameStateChanged.Subscribe(
                [&](GameState s) { gameOvers += s == GameState::GameOver; });
            Click("skipBtn");
            EXPECT_EQ(gameOvers, 1);
            // About one second of the offer was left at the press, so two seconds would reveal a
            // countdown that went on and ended the game a second time.
            Step(2 * kSecond);
            EXPECT_EQ(gameOvers, 1) << "the countdown adds no game over of its own";
        } else {
            // This makes 119 of the offer's 120 frames, the last at which it must still stand; the
            // two steps after it cross the end.
            Step(kSecond - 1);
            EXPECT_EQ(gm->GetGameState(), GameState::Revive);
            Step(2);
            EXPECT_EQ(ui->reviveCoverImg->fillAmount, 0.0f);
            EXPECT_FALSE(Shown("reviveUI"));
            EXPECT_EQ(gm->GetGameState(), GameState::GameOver);
        }
    }
}

TEST_F(UIManagerTest, TheEndOfLevelFadeCoversTheScreenOverItsTime) {
    Enter();
    ui->FadeInPanel(0.0f);
    Step(3);
    EXPECT_TRUE(Shown("panelImage"));
    EXPECT_EQ(ui->panelImage->color.a, 0.0f) << "a fade of no time stays transparent";
    ui->FadeInPanel(1.0f);
    Step(kSecond / 2);
    EXPECT_NEAR(ui->panelImage->color.a, 0.5f, 0.04f);
    // Ninety frames in all for a fade of sixty: the alpha has to stop at exactly 1 and stay there
    // with the cover still up.
    Step(kSecond);
    EXPECT_EQ(ui->panelImage->color.a, 1.0f);
}

TEST_F(UIManagerTest, LosingFocusWhilePlayingPausesAndWritesThePreferences) {
    auto dir = std::filesystem::path(TUMBLERON_TEST_TMP) / "focus-prefs";
    // Removed first, so that a file left by an earlier run cannot satisfy the check on the stored
    // coins.
    std::filesystem::remove_all(dir);
    Prefs::Open(dir);
    Enter();
    Click("playBtn");
    Prefs::SetInt("KESTROV_COINS", 12);
    AppFocus::Report(false);
    EXPECT_EQ(gm->GetGameState(), GameState::Pause);
    EXPECT_TRUE(Shown("unPauseBtn"));
    Prefs::WaitForWrites();  // written off the frame thread, at once
    // Read from the file itself, because Prefs could answer from memory and would not show that
    // the value had reached the disk.
    EXPECT_EQ(nlohmann::json::parse(testfiles::ReadText(dir / "prefs.json"))["KESTROV_COINS"], 12);
    AppFocus::Report(true);
    Step(kSecond);
    EXPECT_EQ(gm->GetGameState(), GameState::Pause) << "coming back needs the resume button";
    // Out of play, focus changes leave the state alone.
    Restart();
    Enter();
    AppFocus::Report(false);
    EXPECT_EQ(gm->GetGameState(), GameState::Prepare);
}

TEST_F(UIManagerTest, TheSettingsGroupTakesTheServicesPlaceAndItsSwitchesFollowTheService) {
    Enter();
    EXPECT_EQ(UI::Click("soundOnBtn"), "hidden") << "the settings group starts faded out";
    Click("settingBtn");
    // The groups change places by a fade, and a button in a group that is still faded out counts
    // as hidden, so the fade must finish before the next press.
    Step(kSecond / 2);
    EXPECT_TRUE(Shown("soundOnBtn"));
    EXPECT_TRUE(Shown("musicOnBtn"));
    EXPECT_FALSE(Shown("settingBtn"));
    Click("soundOnBtn");
    EXPECT_TRUE(SoundManager::Instance()->IsMuted());
    // The default of -1 tells a stored value from a missing one. The two settings run opposite
    // ways: silence is stored as 1 for MutePreference but as 0 for MusicPreference.
    EXPECT_EQ(Prefs::GetInt("MutePreference", -1), 1);
    EXPECT_TRUE(Shown("soundOffBtn"));
    EXPECT_FALSE(Shown("soundOnBtn"));
    Click("musicOnBtn");
    EXPECT_EQ(Prefs::GetInt("MusicPreference", -1), 0);
    EXPECT_TRUE(Shown("musicOffBtn"));
    Click("backBtn");
    Step(kSecond / 2);
    EXPECT_TRUE(Shown("settingBtn"));
    EXPECT_FALSE(Shown("soundOffBtn"));
}

TEST_F(UIManagerTest, APressOnThePauseButtonIsNoJumpOrLaneChange) {
    Enter();
    Click("playBtn");
    PlayerController* ball = PlayerController::Instance();
    // A drag that starts on the pause button and ends far up and aside.
    Vector2 c = UI::Find("pauseBtn")->screenRect().center();
    Input::QueuePointerDown(c.x, c.y);
    Input::QueuePointerMove(c.x - 300, c.y - 600);
    Input::QueuePointerUp(c.x - 300, c.y - 600);
    Step(3);
    EXPECT_FALSE(ball->IsMovingOnXAxis());
    EXPECT_EQ(ball->transform().position().y, 0.0f);
    EXPECT_EQ(ball->transform().position().x, 0.0f);
    EXPECT_EQ(gm->GetGameState(), GameState::Playing) << "released off the button: no pause either";
}

TEST_F(UIManagerTest, TheDailyRewardButtonSaysGrapWhenDueAndCountsDownUnlitOtherwise) {
    auto clock = std::make_shared<ManualClock>(638'000'000'000'000'000, 3600);
    // The earlier source is kept and put back at the end of the test, as the clock is shared by
    // the whole process.
    auto previous = Clock::SetSource(clock);
    Enter();
    auto* daily = KestrovGames::DailyRewardManager::Instance();
    ASSERT_NE(daily, nullptr);
    gm->GameOver();
    Step(2 * kSecond);  // the game-over panel, the gift on it
    ASSERT_TRUE(Shown("dailyRewardBtn"));
    // The button's own colour and its glyph's.
    RectTransform* gift = UI::Find("dailyRewardBtn");
    const UIImage* disc = gift->gameObject().GetComponent<UIImage>();
    const UIImage* glyph = gift->transform().GetChild(0)->gameObject().GetComponent<UIImage>();
    ASSERT_TRUE(disc && glyph && glyph->icon == Icon::Gift);
    // Copies, not references: disc and glyph point at the live images, whose colours change below,
    // and the lit values are needed for comparison to the end of the test.
    const Color litDisc = disc->color, litGlyph = glyph->color;

    EXPECT_EQ(TextOf("dailyRewardText"), "Grap");
    EXPECT_TRUE(ui->dailyRewardBtn->interactable);
    EXPECT_GT(colour::ToHsv(disc->color).s, 0.5f) << "lit: in its colour";
    // 0 h 59 min 7 s left, and a day more, which the label drops.
    const int64_t left = (24 * 3600 + 59 * 60 + 7) * TimeSpan::TicksPerSecond;
    daily->SaveNextRewardTime(DateTime{KestrovGames::DailyRewardManager::LocalNow().ticks + left});
    Step();
    EXPECT_EQ(TextOf("dailyRewardText"), "0:59:7");
    EXPECT_FALSE(ui->dailyRewardBtn->interactable);
    // Unlit from that very frame: grey, fainter, its glyph fainter still; the countdown keeps its colour.
    EXPECT_LT(colour::ToHsv(disc->color).s, 0.05f);
    EXPECT_LT(disc->color.a, litDisc.a);
    EXPECT_LT(glyph->color.a, 0.6f * litGlyph.a);
    EXPECT_EQ(UI::Find("dailyRewardText")->gameObject().GetComponent<Text>()->color.a, 1.0f);

    // Due again: lit again, exactly as before.
    daily->SaveNextRewardTime(DateTime{KestrovGames::DailyRewardManager::LocalNow().ticks});
    Step();
    EXPECT_TRUE(ui->dailyRewardBtn->interactable);
    // Compared with the saved colours, so dimming must not wear them away: going unlit and lit
    // again has to bring back the starting values.
    EXPECT_EQ(disc->color, litDisc);
    EXPECT_EQ(glyph->color, litGlyph);
    Clock::SetSource(previous);
}

TEST_F(UIManagerTest, EveryRewardIsCreditedAndOnDiskInItsFrameWhicheverWayTheScreenIsLeft) {
    enum class Reward { Daily, FreeCoins, CoinButton };
    // One way to earn coins paired with one way to leave the screen. The bounds are inclusive;
    // where least and most are equal the reward is a fixed sum.
    struct Case {
        const char* name;
        Reward reward;
        std::function<void()> leave;
        int least, most;
    };
    const Case cases[] = {
        {"daily reward, restart", Reward::Daily, [] { UI::Click("restartBtn"); }, 50, 100},
        {"daily reward, back key", Reward::Daily, [] { Input::QueueBackKey(); }, 50, 100},
        {"daily reward, characters", Reward::Daily, [] { UI::Click("characterBtn"); }, 50, 100},
        {"free coins, restart", Reward::FreeCoins, [] { UI::Click("restartBtn"); }, 50, 95},
        {"free coins, back key", Reward::FreeCoins, [] { Input::QueueBackKey(); }, 50, 95},
        {"coin button, characters", Reward::CoinButton, [] { UI::Click("characterBtn"); }, 100, 100},
        {"coin button, restart", Reward::CoinButton, [] { UI::Click("restartBtn"); }, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        const auto dir = std::filesystem::path(TUMBLERON_TEST_TMP) / "rewards" / c.name;
        // Each case has a folder of its own, emptied first, so the coins and reward time found in
        // it were written by this case.
        std::filesystem::remove_all(dir);
        Prefs::Open(dir);
        FillAds();
        Enter();
        Click("playBtn");
        gm->GameOver();
        Step(kSecond + 1);
        auto* wallet = KestrovGames::CoinManager::Instance();
        const int before = wallet->Coins();
        auto onDisk = [&] {
            Prefs::WaitForWrites();
            // The last argument turns parse exceptions off: malformed text gives a value that is
            // not an object, reported as -1. A valid file without the coins entry gives 0, so the
            // two failures look different.
            auto prefs = nlohmann::json::parse(testfiles::ReadText(dir / "prefs.json"), nullptr, false);
            return prefs.is_object() ? prefs.value("KESTROV_COINS", 0) : -1;
        };
        if (c.reward == Reward::Daily) {
            Click("dailyRewardBtn");
        } else {
            auto* video = OrvaneManagervideo::Instance();
            StepUntil([&] { return video->IsVideoLoaded(); });
            if (c.reward == Reward::FreeCoins)
                ui->FreeCoinsBtn();
            else
                CoinEarnAds::Instance()->AdsCoin();
            // Stops in the very frame the balance changes. No Step may come between here and the
            // onDisk check below, or it would no longer show that the coins were stored in that
            // frame.
            StepUntil([&] { return wallet->Coins() != before; }, 2000);
        }
        if (c.reward == Reward::Daily) {
            Prefs::WaitForWrites();
            const auto stored =
                nlohmann::json::parse(testfiles::ReadText(dir / "prefs.json"), nullptr, false);
            EXPECT_TRUE(stored.is_object() &&
                        stored.contains(KestrovGames::DailyRewardManager::NextRewardTimePPK))
                << "the next reward time is on disk at once";
        }
        const int paid = wallet->Coins() - before;
        EXPECT_GE(paid, c.least);
        EXPECT_LE(paid, c.most);
        EXPECT_EQ(onDisk(), before + paid) << "stored in the frame it was credited";
        // Leaving at once (the panel has not even opened) takes nothing away and adds nothing.
        c.leave();
        // Long enough for the scene change and for the half-second delay of the reward panel, so a
        // payment tied to that delay would show up as a second credit.
        Step(2 * kSecond);
        // The manager is fetched again, as the wallet pointer belongs to the screen that may just
        // have been replaced.
        EXPECT_EQ(KestrovGames::CoinManager::Instance()->Coins(), before + paid);
        EXPECT_EQ(onDisk(), before + paid);
    }
}

TEST_F(UIManagerTest, EachButtonAndStateChangeDoesItsOwnPart) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The lambdas capture this rather than gm or ui, because the table is built before the first
    // Enter and each case has to use the pointers renewed for it.
    const Case cases[] = {
        {"the daily reward's panel opens half a second after the press",
         [this] {
             Click("dailyRewardBtn");  // the release, a frame after the press, claims it
             EXPECT_FALSE(Shown("rewardedCoinsControl"));
             // Half a second is 30 frames, and one frame either way is allowed because Click has
             // already stepped past the release that starts the delay.
             EXPECT_NEAR(StepUntil([&] { return Shown("rewardedCoinsControl"); }, 60), kSecond / 2, 1);
         }},
        {"the free-coins button hides itself when pressed",
         [this] {
             // Made active by hand, so the case does not depend on whether the game-over panel
             // chose to offer free coins.
             ui->freeCoinsBtn->SetActive(true);
             Click("freeCoinsBtn");
             EXPECT_FALSE(Shown("freeCoinsBtn"));
         }},
        {"play hides the revive offer",
         [this] {
             ui->reviveUI->SetActive(true);
             gm->PlayingGame();
             EXPECT_FALSE(Shown("reviveUI"));
         }},
        {"the revive button hides the offer and sets the time scale back to 1",
         [this] {
             ui->reviveUI->SetActive(true);
             // With time stopped, the press must still be handled and the scale restored, or the
             // game would stay frozen after the revive.
             Time::SetTimeScale(0.0f);
             Click("reviveBtn");
             EXPECT_EQ(Time::timeScale(), 1.0f);
             EXPECT_FALSE(Shown("reviveUI"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Enter();
        Click("playBtn");
        gm->GameOver();
        Step(kSecond + 1);
        c.run();
    }
}

TEST_F(UIManagerTest, TheGameOverPanelShowsThePictureTakenAtTheDeath) {
    const auto dir = std::filesystem::path(TUMBLERON_TEST_TMP) / "death-picture";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Set before the screen is loaded, so that the picture is written to and read from this test's
    // own folder.
    SetPersistentDataPath(dir);
    Enter();
    Click("playBtn");
    auto* share = KestrovGames::ShareManager::Instance();
    ASSERT_NE(share, nullptr);
    share->CreateScreenshot();
    // What the capture writes once the frame is drawn (nothing is drawn here): a picture 8 x 4.
    Bitmap picture{8, 4, std::vector<uint8_t>(8 * 4 * 4, 200)};
    std::string error;
    ASSERT_TRUE(WritePng(share->ScreenshotPath(), picture, error)) << error;
    // Comes after the file is written, since the panel's picture is loaded from that path once the
    // game is over.
    gm->GameOver();
    Step(kSecond + 1);
    ASSERT_TRUE(Shown("shareImage"));
    ASSERT_NE(ui->shareImage->texture, nullptr);
    EXPECT_EQ(ui->shareImage->texture->width, 8);
    EXPECT_EQ(ui->shareImage->texture->height, 4);
    std::filesystem::remove_all(dir);
}

TEST_F(UIManagerTest, StartOverOnThePauseScreenLeavesTheRunForTheHomeMenuAtTheCheckpoint) {
    Prefs::SetInt(GameManager::MaxPassedLevel_PPK, 3);
    Enter();
    Click("playBtn");
    Step(kSecond);
    const float z = PlayerController::Instance()->transform().position().z;
    // Makes sure the ball has rolled well past 1, so that a position below 1 later proves a new
    // start and not a run that had hardly moved.
    ASSERT_GT(z, 2.0f);
    Click("pauseBtn");
    ASSERT_TRUE(Shown("reload"));
    Click("reload");
    // Together with the two frames in Click this gives the scene load, at the end of a frame, time
    // to happen and the new screen its first frame.
    Step(3);
    GameManager* fresh = GameManager::Instance();
    ASSERT_NE(fresh, nullptr);
    // Prepare sets this button apart from restartBtn, whose new screen goes straight to Playing;
    // both return to the stored level.
    EXPECT_EQ(fresh->GetGameState(), GameState::Prepare);
    EXPECT_LT(PlayerController::Instance()->transform().position().z, 1.0f) << "from the start of the track";
    EXPECT_EQ(GameManager::CurrentLevel, 3);
    EXPECT_TRUE(Shown("playBtn"));
}

}  // namespace
