#pragma once
// The one controller of every panel, text and button on the gameplay screen: it follows the game
// state, refreshes the coins, the daily-reward button and the audio switches each frame, turns button
// presses into calls on the game controller and the services, and runs the short timed UI sequences.
// The same end-of-game panel is the home menu on the first entry and the game-over panel later.
#include <memory>
#include <optional>
#include <string>

#include "game_flow/game_state.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/scene/texture.h"
#include "platform/ui/ui.h"
#include "services/date_time.h"

class UIManager : public platform::Component {
  public:
    static UIManager* Instance() { return instance_; }

    // Elements of the layout.
    platform::GameObject* gameplayUI = nullptr;
    platform::Text* levelTxt = nullptr;
    platform::GameObject* pauseBtn = nullptr;
    platform::GameObject* unPauseBtn = nullptr;
    platform::Text* coinsTxt = nullptr;
    platform::GameObject* reviveUI = nullptr;
    platform::UIImage* reviveCoverImg = nullptr;
    platform::GameObject* endGameUI = nullptr;
    platform::UIImage* gameNameTxt = nullptr;
    platform::RawImage* shareImage = nullptr;
    platform::GameObject* freeCoinsBtn = nullptr;
    platform::Button* dailyRewardBtn = nullptr;
    platform::Text* dailyRewardText = nullptr;
    platform::GameObject* playBtn = nullptr;
    platform::GameObject* restartBtn = nullptr;
    platform::GameObject* shareBtn = nullptr;
    platform::GameObject* soundOnBtn = nullptr;
    platform::GameObject* soundOffBtn = nullptr;
    platform::GameObject* musicOnBtn = nullptr;
    platform::GameObject* musicOffBtn = nullptr;
    // The coin-reward panel; its counting component comes with the daily reward.
    platform::GameObject* rewardedCoinsControl = nullptr;
    platform::UIImage* panelImage = nullptr;
    platform::Text* unPauseCountDownTxt = nullptr;
    // Names of the animation states of the two button groups.
    std::string servicesBtns_Show = "servicesBtns_Show";
    std::string servicesBtns_Hide = "servicesBtns_Hide";
    std::string settingBtns_Show = "settingBtns_Show";
    std::string settingBtns_Hide = "settingBtns_Hide";
    platform::Animator* settingAnim = nullptr;
    platform::Animator* servicesAnim = nullptr;
    // The app's store page, opened by the rate button.
    std::string rateAppUrl;

    void GameManager_GameStateChanged(GameState obj);
    void FadeInPanel(float time);
    void StartReward(float delay, int coins);
    // Credits and stores the coins at once, then opens the panel after `delay` to count them on screen.
    platform::Sequence RewardingCoins(float delay, int coins);
    void ShowRR();
    void UpdateMusicButtons();
    void UpdateMuteButtons();

    // Button handlers.
    void PlayBtn();
    void PauseBtn();
    void UnPauseBtn();
    void RestartBtn(float delay);
    void CharacterBtn();
    void SettingBtn();
    void BackBtn();
    void ToggleSound();
    void ToggleMusic();
    void NativeShareBtn();
    void FacebookShareBtn();
    void RateAppBtn();
    void DailyRewardBtn();
    void FreeCoinsBtn();
    void ReviveBtn();
    void SkipBtn();
    void PlayButtonSound();

    // The revive offer's countdown (started by the revive look; public for its tests).
    platform::Sequence ReviveCountDown();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Before the game controller's first frame, which on a restart shows the in-play panel.
    int ExecutionOrder() const override { return 50; }

  private:
    bool unPauseCounting_ = false;  // the count before play resumes is under way
    platform::Sequence ShowReviveUI(float delay);
    platform::Sequence ShowGameOverUI(float delay);
    platform::Sequence CountingDownUnPauseGame();
    platform::Sequence FadingInPanel(float time);
    void OnFocusChanged(bool focused);

    // Calls into services of their own issues: each is the one place its service is reached from.
    int Coins() const;
    bool CanRewardNow() const;
    TimeSpan TimeUntilNextReward() const;
    void ResetNextRewardTime();
    int GetRandomReward();
    void CreditReward(int coins);
    void StartRewarding(int coins);
    bool IsRewardedVideoAdReady() const;
    bool RewardedVideoLoaded() const;
    void ShowRewardAdd();
    void NativeShare();
    void FacebookShare();
    std::shared_ptr<platform::Texture> LoadedScrenshot() const;

    static UIManager* instance_;

    // What the coin and daily-reward labels show now (seconds left, or kRewardDue), so they are
    // rewritten only when that changes.
    static constexpr int kRewardDue = -1;
    std::optional<int> shownCoins_, shownReward_;
    // Heard while enabled.
    platform::Subscription stateChanged_, focusChanged_;
};
