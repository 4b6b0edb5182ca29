/*
 * Keeps the gameplay screen's interface in step with the game. State changes arrive through a
 * subscription held while the component is enabled, and Update polls the services for values that
 * have no event here. Longer effects are coroutines started from handlers and resumed by the
 * runtime; they share panels and flags with the buttons, so hiding the revive panel is also how a
 * button tells its countdown to stop. Services are looked up at each use, and most lookups
 * tolerate an absent one.
 */
#include "ui/ui_manager.h"

#include <cstdio>

#include "ads/ad_manager.h"
#include "ads/orvane_managervideo.h"
#include "services/rewarded_coins_controller.h"

#include "game_flow/game_manager.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/url.h"
#include "platform/lifecycle/app_focus.h"
#include "platform/prefs/prefs.h"
#include "services/coin_manager.h"
#include "services/daily_reward_manager.h"
#include "services/share_manager.h"
#include "services/sound_manager.h"

using namespace platform;
using KestrovGames::SoundManager;

UIManager* UIManager::instance_ = nullptr;

namespace {
// A layout may leave elements out; a null one is skipped, so callers pass fields unchecked.
void Show(GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
// Same for components: the switch is thrown on the object that owns the component, which hides
// everything on it.
template <typename C>
void Show(C* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}
// An object under a hidden parent counts as not shown, even when its own flag is still set.
bool Shown(GameObject* o) {
    return o && o->activeInHierarchy();
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void UIManager::Awake() {
    // The newest UI manager wins.
    if (instance_ && instance_ != this) DestroyImmediate(&instance_->gameObject());
    // The old manager's OnDestroy may clear the pointer during the destruction above; this
    // assignment leaves the new one registered either way.
    instance_ = this;
}

void UIManager::OnDestroy() {
    // Only the registered manager clears the pointer, so the end of a replaced one leaves its
    // successor in place.
    if (instance_ == this) instance_ = nullptr;
}

void UIManager::OnEnable() {
    // Both handlers capture this, so the subscriptions must not outlive the component's enabled
    // time; OnDisable drops them.
    stateChanged_ =
        GameManager::GameStateChanged.Subscribe([this](GameState s) { GameManager_GameStateChanged(s); });
    focusChanged_ = AppFocus::Changed().Subscribe([this](bool focused) { OnFocusChanged(focused); });
}

void UIManager::OnDisable() {
    stateChanged_.Reset();
    focusChanged_.Reset();
}

void UIManager::Start() {
    Show(panelImage, false);
    Show(unPauseCountDownTxt, false);
    const bool isRestart = GameManager::IsRestart;
    Show(gameplayUI, false);
    Show(reviveUI, false);
    Show(rewardedCoinsControl, false);
    if (isRestart) {
        // The game controller starts the attempt by itself.
        Show(endGameUI, false);
        return;
    }
    // The home menu; the title keeps its layout state.
    Show(endGameUI, true);
    // These belong to the game-over look; ShowGameOverUI brings them back on the same panel.
    Show(shareImage, false);
    Show(freeCoinsBtn, false);
    Show(dailyRewardBtn, false);
    Show(restartBtn, false);
    Show(shareBtn, false);
    Show(playBtn, true);
}

// Only three states change panels here. The pause look is set by PauseBtn and UnPauseBtn
// themselves, so Pause needs nothing.
void UIManager::GameManager_GameStateChanged(GameState obj) {
    switch (obj) {
        case GameState::Playing:
            Show(gameplayUI, true);
            Show(endGameUI, false);
            Show(reviveUI, false);
            Show(unPauseBtn, false);
            if (levelTxt) levelTxt->text = "Level: " + std::to_string(GameManager::CurrentLevel);
            break;
        case GameState::Revive:
            // The one-second wait runs in the sequence, so the state change returns to its sender
            // at once.
            StartSequence(ShowReviveUI(1.0f));
            break;
        case GameState::GameOver:
            StartSequence(ShowGameOverUI(1.0f));
            break;
        case GameState::Prepare:
        case GameState::Pause:
        case GameState::PassLevel:
            break;
    }
}

void UIManager::Update() {
    UpdateMusicButtons();
    UpdateMuteButtons();
    // The labels are asked for every frame but rewritten only when what they show changes.
    const int coins = Coins();
    // The remembered value starts empty and an empty optional differs from any number, so the
    // first frame writes the label even for 0 coins.
    if (coinsTxt && coins != shownCoins_) {
        shownCoins_ = coins;
        coinsTxt->text = std::to_string(coins);
    }
    const bool due = CanRewardNow();
    if (dailyRewardBtn) dailyRewardBtn->interactable = due;
    // Days are dropped: hours run 0 to 23.
    const TimeSpan left = due ? TimeSpan{} : TimeUntilNextReward();
    // The time left becomes one number to compare: 1 h 2 min 3 s gives (1 * 60 + 2) * 60 + 3 =
    // 3723. A due reward uses -1, which keeps it apart from 0 seconds left.
    const int shown = due ? kRewardDue : (left.Hours() * 60 + left.Minutes()) * 60 + left.Seconds();
    if (dailyRewardText && shown != shownReward_) {
        shownReward_ = shown;
        if (due) {
            dailyRewardText->text = "Grap";
        } else {
            char label[40];
            // Parts are not padded, so 5 h 7 min 9 s reads "5:7:9". The size argument bounds the
            // write, terminator included.
            std::snprintf(label, sizeof label, "%d:%d:%d", left.Hours(), left.Minutes(), left.Seconds());
            dailyRewardText->text.assign(label);  // short enough for the string's own buffer
        }
    }
}

void UIManager::UpdateMusicButtons() {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    // The two buttons mirror the current setting, so exactly one is up; without a sound manager
    // both keep their layout state.
    bool off = sm->IsMusicOff();
    Show(musicOffBtn, off);
    Show(musicOnBtn, !off);
}

void UIManager::UpdateMuteButtons() {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    bool muted = sm->IsMuted();
    Show(soundOnBtn, !muted);
    Show(soundOffBtn, muted);
}

void UIManager::OnFocusChanged(bool focused) {
    // A call or a notification must not cost the run: it waits behind the pause look.
    GameManager* gm = GameManager::Instance();
    // Only losing focus acts. Coming back does not resume play: the player has to press the
    // unpause button.
    if (!focused && gm && gm->GetGameState() == GameState::Playing) PauseBtn();
}

void UIManager::ShowRR() {
    Debug::Log("Pelkam call");
}

void UIManager::FadeInPanel(float time) {
    StartSequence(FadingInPanel(time));
}

void UIManager::StartReward(float delay, int coins) {
    StartSequence(RewardingCoins(delay, coins));
}

// ---------------------------------------------------------------- buttons

void UIManager::PlayBtn() {
    GameManager::Instance()->PlayingGame();
}

void UIManager::PauseBtn() {
    // Only a run in play pauses: paused during the revive offer or on the game-over panel, the unpause
    // that follows would bring a finished run back to life.
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->GetGameState() != GameState::Playing) return;
    gm->PauseGame();
    Show(pauseBtn, false);
    Show(unPauseBtn, true);
}

void UIManager::UnPauseBtn() {
    GameManager* gm = GameManager::Instance();
    // The state stays Pause until the count ends, so the flag is what stops a second press from
    // starting a second count.
    if (!gm || gm->GetGameState() != GameState::Pause || unPauseCounting_) return;
    unPauseCounting_ = true;
    StartSequence(CountingDownUnPauseGame());
    // The buttons swap before play resumes. A press on pause during the count does nothing, since
    // PauseBtn requires Playing.
    Show(pauseBtn, true);
    Show(unPauseBtn, false);
}

void UIManager::RestartBtn(float delay) {
    // Loading the active scene by its own name starts it afresh.
    GameManager::Instance()->LoadScene(SceneManager::activeSceneName(), delay);
}

void UIManager::CharacterBtn() {
    GameManager::Instance()->LoadScene("Character", 0.5f);
}

void UIManager::SettingBtn() {
    if (servicesAnim) servicesAnim->Play(servicesBtns_Hide);
    if (settingAnim) settingAnim->Play(settingBtns_Show);
}

void UIManager::BackBtn() {
    if (settingAnim) settingAnim->Play(settingBtns_Hide);
    if (servicesAnim) servicesAnim->Play(servicesBtns_Show);
}

void UIManager::ToggleSound() {
    SoundManager::Instance()->ToggleMute();
}

void UIManager::ToggleMusic() {
    SoundManager::Instance()->ToggleMusic();
}

void UIManager::NativeShareBtn() {
    NativeShare();
}

void UIManager::FacebookShareBtn() {
    FacebookShare();
}

void UIManager::RateAppBtn() {
    Url::Open(rateAppUrl);
}

void UIManager::DailyRewardBtn() {
    ResetNextRewardTime();
    // Drawn after the reset.
    StartSequence(RewardingCoins(0.5f, GetRandomReward()));
}

void UIManager::FreeCoinsBtn() {
    ShowRewardAdd();
    // The offer is good for one press; the next game-over panel decides again whether to show it.
    Show(freeCoinsBtn, false);
}

void UIManager::ReviveBtn() {
    // Hiding the panel also ends ReviveCountDown, which stops at its next frame without calling
    // GameOver, so the run can wait for the video.
    Show(reviveUI, false);
    Debug::Log("Another Chanch Ads");
    ShowRewardAdd();
    Time::SetTimeScale(1.0f);
}

void UIManager::SkipBtn() {
    Debug::Log("skip ads");
    // Hidden before the run ends, so the countdown finds the offer answered and does not end the
    // run a second time.
    Show(reviveUI, false);
    GameManager::Instance()->GameOver();
}

void UIManager::PlayButtonSound() {
    SoundManager* sm = SoundManager::Instance();
    // Started on the sound manager, so the sequence belongs to that component and not to this
    // screen.
    if (sm) sm->StartSequence(sm->CRPlaySound(sm->button, true, 1.0f));
}

// ---------------------------------------------------------------- sequences

Sequence UIManager::ShowReviveUI(float delay) {
    Debug::Log("RealCall");
    co_await Seconds{delay};
    // Asked after the delay, so a video that loads in the meantime still counts. With none loaded
    // the run ends as if skip had been pressed.
    if (RewardedVideoLoaded()) {
        Show(reviveUI, true);
        StartSequence(ReviveCountDown());
    } else {
        SkipBtn();
    }
}

// Runs once a frame until the offer times out or is answered. The wait is read again each frame,
// so a change to it takes effect during the count.
Sequence UIManager::ReviveCountDown() {
    float elapsed = 0.0f;
    for (;;) {
        GameManager* gm = GameManager::Instance();
        float wait = gm ? gm->ReviveWaitTime() : 0.0f;
        // Tested before the division below: a wait of 0, or no game manager, ends here, so the
        // fill is computed only with a positive wait.
        if (elapsed >= wait) {
            Show(reviveUI, false);
            if (gm) gm->GameOver();
            co_return;
        }
        // The revive or skip button hid the offer: it has been answered.
        if (!Shown(reviveUI)) co_return;
        elapsed += Time::deltaTime();
        // The cover drains as time passes: with a wait of 5 s and 2 s elapsed the fill is 0.6. The
        // clamp catches a last frame that overshoots.
        if (reviveCoverImg) reviveCoverImg->SetFillAmount(Clamp01(1.0f - elapsed / wait));
        co_await NextFrame{};
    }
}

Sequence UIManager::ShowGameOverUI(float delay) {
    co_await Seconds{delay};
    Show(gameplayUI, false);
    Show(endGameUI, true);
    Show(gameNameTxt, false);
    Show(playBtn, false);
    Show(restartBtn, true);
    // Readiness is asked once, when the panel opens; the button does not follow later loads.
    Show(freeCoinsBtn, IsRewardedVideoAdReady());
    Show(dailyRewardBtn, true);
    Show(shareBtn, true);
    Show(shareImage, true);
    if (shareImage) shareImage->texture = LoadedScrenshot();
}

// Shows 3, 2, 1 and 0 for a second each, so play resumes four seconds after the press.
Sequence UIManager::CountingDownUnPauseGame() {
    if (panelImage) {
        Show(panelImage, true);
        Color c = panelImage->color;
        // The layout's tint is kept; only the opacity changes, so the game stays visible behind
        // the number.
        panelImage->color = {c.r, c.g, c.b, 0.65f};
    }
    Show(unPauseCountDownTxt, true);
    int number = 3;
    if (unPauseCountDownTxt) unPauseCountDownTxt->text = std::to_string(number);
    co_await Seconds{1.0f};
    while (number > 0) {
        number -= 1;
        if (unPauseCountDownTxt) unPauseCountDownTxt->text = std::to_string(number);
        co_await Seconds{1.0f};
    }
    Show(unPauseCountDownTxt, false);
    Show(panelImage, false);
    // Cleared before the state check, so a later pause can be counted down even when this count
    // resumes nothing.
    unPauseCounting_ = false;
    // Back to play only from the pause this count began in; a run that ended meanwhile stays ended.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->GetGameState() == GameState::Pause) gm->UnPauseGame();
}

// Raises only the alpha, since both ends share the layout's colour. With a time of 0.5 s, 0.25 s
// elapsed gives t = 0.5 and an alpha of 0.5.
Sequence UIManager::FadingInPanel(float time) {
    if (!panelImage) co_return;
    Show(panelImage, true);
    Color c = panelImage->color;
    const Color start{c.r, c.g, c.b, 0.0f};
    const Color end{c.r, c.g, c.b, 1.0f};
    panelImage->color = start;
    float elapsed = 0.0f;
    while (elapsed < time) {
        elapsed += Time::deltaTime();
        // The last frame usually runs past the end; the clamp makes it land on exactly 1. Being
        // inside the loop means time is above 0, so the division holds.
        float t = Clamp01(elapsed / time);
        panelImage->color = {Lerp(start.r, end.r, t), Lerp(start.g, end.g, t), Lerp(start.b, end.b, t),
                             Lerp(start.a, end.a, t)};
        co_await NextFrame{};
    }
}

Sequence UIManager::RewardingCoins(float delay, int coins) {
    // The reward is the player's from this frame on, whatever ends the screen before the panel opens or
    // finishes counting (a restart, the back key): the panel only shows it.
    CreditReward(coins);
    co_await Seconds{delay};
    Show(rewardedCoinsControl, true);
    StartRewarding(coins);
}

// ---------------------------------------------------------------- services of later issues

int UIManager::Coins() const {
    auto* wallet = KestrovGames::CoinManager::Instance();
    return wallet ? wallet->Coins() : 0;
}

bool UIManager::CanRewardNow() const {
    auto* daily = KestrovGames::DailyRewardManager::Instance();
    return daily && daily->CanRewardNow();
}

TimeSpan UIManager::TimeUntilNextReward() const {
    auto* daily = KestrovGames::DailyRewardManager::Instance();
    // Without the service the reward is never due and this zero span makes the label read "0:0:0".
    return daily ? daily->TimeUntilNextReward() : TimeSpan{};
}

void UIManager::ResetNextRewardTime() {
    if (auto* daily = KestrovGames::DailyRewardManager::Instance()) daily->ResetNextRewardTime();
}

int UIManager::GetRandomReward() {
    auto* daily = KestrovGames::DailyRewardManager::Instance();
    return daily ? daily->GetRandomReward() : 0;
}

void UIManager::CreditReward(int coins) {
    auto* wallet = KestrovGames::CoinManager::Instance();
    if (!wallet) return;
    wallet->AddCoins(coins);
    // The save is started with the credit, before the panel's delay, so a restart during that
    // delay does not come ahead of it.
    Prefs::StartSave();
}

void UIManager::StartRewarding(int coins) {
    if (!rewardedCoinsControl) return;
    // A panel without the counting component simply stays open without a count; the coins are
    // already credited.
    if (auto* counter = rewardedCoinsControl->GetComponent<RewardedCoinsController>())
        counter->StartReward(coins);
}

bool UIManager::IsRewardedVideoAdReady() const {
    auto* policy = KestrovGames::AdManager::Instance();
    return policy && policy->IsRewardedVideoAdReady();
}

bool UIManager::RewardedVideoLoaded() const {
    auto* video = OrvaneManagervideo::Instance();
    // Asks the same component that ShowRewardAdd plays from, so a revive is offered only when that
    // component has a video.
    return video && video->IsVideoLoaded();
}

void UIManager::ShowRewardAdd() {
    if (auto* video = OrvaneManagervideo::Instance()) video->ShowRewardAdd();
}

void UIManager::NativeShare() {
    if (auto* share = KestrovGames::ShareManager::Instance()) share->NativeShare();
}

void UIManager::FacebookShare() {
    if (auto* share = KestrovGames::ShareManager::Instance()) share->FacebookShare();
}

std::shared_ptr<Texture> UIManager::LoadedScrenshot() const {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->LoadedScrenshot() : nullptr;
}
