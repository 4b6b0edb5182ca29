// The ball's timed sequences: lane change, the two deaths, revive flashing, magnet mode, the ad after
// a death.
#include "ads/orvane_manager_int.h"
#include "game_flow/game_manager.h"
#include "game_flow/layers.h"
#include "platform/core/runtime.h"
#include "player/player_controller.h"
#include "services/share_manager.h"
#include "services/sound_manager.h"

using namespace platform;

namespace {
// Without a game manager nothing holds: the answer is true only while one exists and its state is
// Pause.
bool HoldForPause() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->GetGameState() == GameState::Pause;
}

// Picks what follows a death: an attempt already revived goes to GameOver, any other to Revive, so
// one revive is offered per attempt. Does nothing without a game manager.
void EndAttemptOrOfferRevive() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (gm->IsRevived())
        gm->GameOver();
    else
        gm->Revive();
}
}  // namespace

Sequence PlayerController::MovingOnXAxis(Vector3 dir) {
    isMovingOnXAxis = true;
    ball_rules::LaneMove move = ball_rules::LaneMove::Toward(transform().position().x, dir.x);
    // While the game is paused the inner loop waits without calling Step, so the change resumes
    // from the x it had reached.
    while (move.Running(turnTime)) {
        while (HoldForPause()) co_await NextFrame{};
        const float x = move.Step(Time::deltaTime(), turnTime);
        // Height and forward position are read afresh and only x is replaced, so movement made
        // elsewhere since the last frame is kept.
        Vector3 p = transform().position();
        transform().SetPosition({x, p.y, p.z});
        const ball_rules::Contact met =
            ball_rules::SideProbes(ProbeContact, transform().position(), move.Side(), ProbeLength());
        // A flashing ball ignores what its side probes meet, so a revived ball can change lanes
        // through an obstacle.
        if (met == ball_rules::Contact::Obstacle && !isFlashing) {
            SetPlayerState(PlayerState::Die);
            TakeDeathScreenshot();
            KestrovGames::PlaySoundEffect(&KestrovGames::SoundManager::obstacle);
            StartSequence(HandleHitObstacle());
            isMovingOnXAxis = false;
            // The waiting change is dropped with the running one; otherwise a request made before
            // the crash would outlive it.
            waitingLaneChange = 0.0f;
            co_return;
        }
        co_await NextFrame{};
    }
    // Cleared before the waiting change starts, so that change doesn't find this one still running
    // and go back to waiting.
    isMovingOnXAxis = false;
    StartWaitingLaneChange();
}

Sequence PlayerController::HandleFallDown() {
    co_await NextFrame{};
    EndAttemptOrOfferRevive();
    const Vector3 startPos = transform().position();
    const Vector3 endPos(startPos.x, -10.0f, startPos.z);
    float t = 0;
    // The ball sinks at its forward speed; a speed of 0 would never finish, so it then drops at once.
    const float moveTime = movingSpeed > 0 ? Distance(startPos, endPos) / movingSpeed : 0.0f;
    // From height 0 at speed 20 the 10 units down take 0.5 s. A moveTime of 0 skips the loop, and
    // with it the division by zero.
    while (t < moveTime) {
        t += Time::deltaTime();
        transform().SetPosition(Lerp(startPos, endPos, t / moveTime));
        co_await NextFrame{};
    }
    if (meshRender) meshRender->SetEnabled(false);
    if (magnet) magnet->SetActive(false);
    if (trail) trail->SetActive(false);
    // Hidden by now, the ball goes back to height 0 at the x and z where it began to sink.
    transform().SetPosition({startPos.x, 0.0f, startPos.z});
}

Sequence PlayerController::HandleHitObstacle() {
    co_await NextFrame{};
    EndAttemptOrOfferRevive();
    if (meshRender) meshRender->SetEnabled(false);
    if (magnet) magnet->SetActive(false);
    if (trail) trail->SetActive(false);
    float lifetime = 0;
    if (playerExplode) {
        playerExplode->gameObject().SetActive(true);
        playerExplode->Play();
        lifetime = playerExplode->startLifetime;
    }
    // The burst's object stays active for one particle lifetime; with no burst set the wait is for
    // 0 seconds.
    co_await Seconds{lifetime};
    if (playerExplode) playerExplode->gameObject().SetActive(false);
    Vector3 p = transform().position();
    transform().SetPosition({p.x, 0.0f, p.z});
}

Sequence PlayerController::EnablePlayer() {
    if (trail) trail->SetActive(true);
    isFlashing = true;
    float time2 = flashingTime;
    const float decreaseAmount = 0.03f;
    while (time2 > 0) {
        time2 -= decreaseAmount;
        if (meshRender) meshRender->SetEnabled(false);
        co_await Seconds{decreaseAmount};
        if (meshRender) meshRender->SetEnabled(true);
        co_await Seconds{decreaseAmount};
        time2 -= decreaseAmount;
    }
    isFlashing = false;
}

// Ends magnet mode after magnetModeTime seconds of summed frame times. Meanwhile the magnet turns
// 250 degrees a second, about 1250 over the default 5 s; without a magnet object the countdown
// still runs.
Sequence PlayerController::CountDownMagnetMode() {
    KestrovGames::PlaySoundEffect(&KestrovGames::SoundManager::magnet);
    float t = 0;
    while (t < magnetModeTime) {
        t += Time::deltaTime();
        if (magnet) {
            Vector3 e = magnet->transform().localEulerAngles();
            magnet->transform().SetLocalEulerAngles(e + Vector3(0.0f, 250.0f * Time::deltaTime(), 0.0f));
        }
        co_await NextFrame{};
    }
    isOnMagnetMode = false;
    if (magnet) magnet->SetActive(false);
}

Sequence PlayerController::AdsLoad() {
    co_await Seconds{1.0f};
    if (OrvaneManagerInt* ads = OrvaneManagerInt::Instance()) ads->ShowAd();
}

void PlayerController::TakeDeathScreenshot() {
    // The game-over panel shows the moment of death.
    if (auto* share = KestrovGames::ShareManager::Instance()) share->CreateScreenshot();
}
