#include "player/player_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_flow/game_manager.h"
#include "game_flow/layers.h"
#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "platform/input/input.h"
#include "player/mobile_input_swipe.h"
#include "services/sound_manager.h"
#include "ui/character_manager.h"
#include "ui/ui_manager.h"

using namespace platform;

PlayerController* PlayerController::instance_ = nullptr;
ClassEvent<PlayerState> PlayerController::PlayerStateChanged;

const char* PlayerStateName(PlayerState s) {
    switch (s) {
        case PlayerState::Prepare:
            return "Prepare";
        case PlayerState::Living:
            return "Living";
        case PlayerState::Die:
            return "Die";
    }
    return "?";
}

namespace {
// Shortest plain decimal text that reads back as the same float ("0.1", not "1e-01").
std::string PlainDecimal(float v) {
    char buf[64];
    for (int digits = 0; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) return buf;
    }
    return buf;
}

bool PointerPressed() {
    if (Input::GetMouseButtonDown(0)) return true;
    return Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
}
bool PointerReleased() {
    if (Input::GetMouseButtonUp(0)) return true;
    if (Input::touchCount() == 0) return false;
    TouchPhase p = Input::GetTouch(0).phase;
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}
}  // namespace

void PlayerController::Awake() {
    // The newest ball wins.
    if (instance_ && instance_ != this) DestroyImmediate(&instance_->gameObject());
    instance_ = this;
}

void PlayerController::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void PlayerController::OnEnable() {
    stateChanged_ =
        GameManager::GameStateChanged.Subscribe([this](GameState s) { GameManager_GameStateChanged(s); });
}

void PlayerController::OnDisable() {
    stateChanged_.Reset();
}

void PlayerController::Start() {
    Time::SetTimeScale(1.0f);
    SetPlayerState(PlayerState::Prepare);
    // Dressed as the selected character: its mesh and material, shared with its template.
    if (CharacterManager* characters = CharacterManager::Instance()) {
        if (GameObject* look = characters->SelectedCharacter()) {
            auto* filter = look->GetComponent<MeshFilter>();
            auto* renderer = look->GetComponent<MeshRenderer>();
            if (meshFilter && filter) meshFilter->sharedMesh = filter->sharedMesh;
            if (meshRender && renderer) meshRender->sharedMaterial = renderer->sharedMaterial;
        }
    }
    if (playerExplode) playerExplode->gameObject().SetActive(false);
    if (magnet) magnet->SetActive(false);
    currentJumpVelocity = 0;
}

void PlayerController::SetPlayerState(PlayerState value) {
    if (value == playerState) return;
    playerState = value;
    if (Trace::IsOpen()) Trace::Event("player", {{"name", PlayerStateName(value)}});
    PlayerStateChanged.Raise(value);
}

Vector3 PlayerController::GetSize() const {
    if (sphereCollider) return Vector3(2.0f * Radius());
    return meshRender ? meshRender->bounds().size : Vector3(0.0f);
}

float PlayerController::Radius() const {
    return sphereCollider ? sphereCollider->worldRadius() : 0.5f;
}

float PlayerController::ProbeLength() const {
    return Radius() + ball_motion::kProbeReach;
}

bool PlayerController::Probe(const Vector3& origin, const Vector3& dir, float length, RaycastHit& hit) {
    return Physics::Raycast(origin, dir, hit, length, layers::BallProbeMask, true, RayStart::HitSolidInside);
}

ball_rules::Contact PlayerController::ProbeContact(const Vector3& origin, const Vector3& dir, float length) {
    RaycastHit hit;
    if (!Probe(origin, dir, length, hit)) return ball_rules::Contact::None;
    const std::string& tag = hit.collider->gameObject().tag;
    if (tag == "Finish") return ball_rules::Contact::Obstacle;
    if (tag == "EndWall") return ball_rules::Contact::Wall;
    return ball_rules::Contact::Ground;
}

void PlayerController::EnableMagnetMode() {
    if (isOnMagnetMode) return;
    isOnMagnetMode = true;
    if (magnet) magnet->SetActive(true);
    StartSequence(CountDownMagnetMode());
}

void PlayerController::PlayerLiving() {
    SetPlayerState(PlayerState::Living);
    if (GameManager::Instance() && GameManager::Instance()->IsRevived()) StartSequence(EnablePlayer());
}

void PlayerController::PlayerDie() {
    SetPlayerState(PlayerState::Die);
}

void PlayerController::GameManager_GameStateChanged(GameState obj) {
    if (obj == GameState::Playing) PlayerLiving();
}

Vector3 PlayerController::PointerWorld() const {
    return ScreenToWorld(Input::mousePosition());
}

Vector3 PlayerController::ScreenToWorld(Vector2 p) const {
    Camera* cam = Camera::main();
    return cam ? cam->ScreenToWorldPoint({p.x, p.y, 10.0f}) : Vector3(p.x, p.y, 10.0f);
}

void PlayerController::Update() {
    GameManager* gm = GameManager::Instance();
    // 1. Only a living ball moves, and pause holds it.
    if (playerState != PlayerState::Living || !gm || gm->GetGameState() == GameState::Pause) return;
    const float dt = Time::deltaTime();
    Transform& t = transform();

    // 2. Press.
    if (PointerPressed()) {
        isTouchDown = true;
        mouseDownPos = PointerWorld();
        mouseDownPixel = Input::mousePosition();
    }
    // 3. Release: a lane change or a jump, measured by the drag itself. (Differences of absolute world
    // positions would measure nothing for drags across the screen's centre column, where most thumb
    // swipes start.)
    if (PointerReleased() && isTouchDown) {
        isTouchDown = false;
        // Both ends are taken through the camera as it is now: the camera follows the ball up a jump and
        // across a lane change, and its own motion during the drag is no part of the gesture.
        Vector3 p = PointerWorld();
        const Vector3 d = ScreenToWorld(mouseDownPixel);
        // What the drag looks like on the screen decides its kind: an upward swipe that drifts sideways
        // is still a jump. Vertical wins a tie, as it does for the swipe detector.
        const Vector2 onScreen = Input::mousePosition() - mouseDownPixel;
        const bool sideways = std::abs(onScreen.x) > std::abs(onScreen.y);
        if (sideways) {
            if (std::abs(p.x - d.x) >= thresholdX)
                RequestLaneChange(p.x < d.x ? Vector3(-1, 0, 0) : Vector3(1, 0, 0));
        } else {
            // In the air only a press that swiped up jumps; the swipe is seen long before the lift.
            auto* swipe = MobileInputSwipe::instance();
            if (t.position().y == 0.0f || (swipe && swipe->SwipedUpThisPress())) {
                Debug::Log("jumpppp");
                const float v =
                    ball_rules::TakeoffSpeed(p.y - d.y, thresholdY, jumpVelocity, maxJumpVelocity);
                if (v > 0.0f) {
                    Debug::Log("Jump:-" + PlainDecimal(thresholdY));
                    KestrovGames::PlaySoundEffect(&KestrovGames::SoundManager::jump);
                    currentJumpVelocity = v;
                }
            }
        }
    }
    // 4-5. Vertical speed and height, in whole steps of the same length at every frame rate; then
    // forward, by the frame's whole time.
    const Vector3 pos = t.position();
    if (pos.y != placedHeight) {
        // Put elsewhere since the last frame (a death's sequence, the revive): the motion goes on from
        // there.
        fall.state.height = pos.y;
        fall.carried = 0;
        airborne = false;
    }
    fall.state.speed = currentJumpVelocity;
    fall.Advance(fallingSpeed, dt);
    currentJumpVelocity = fall.state.speed;
    const float h = fall.Height(fallingSpeed);
    placedHeight = h;
    t.SetPosition({pos.x, h, pos.z + movingSpeed * dt});
    NoteFlight(h, dt);
    // 6. Rolling look: 20 degrees per unit travelled.
    modelAngles.x += movingSpeed * 20.0f * dt;
    if (meshRender) meshRender->transform().SetEulerAngles(modelAngles);
    // 7-9. The probes: a gap under a ball on the ground, an obstacle below or ahead, the finishing wall.
    switch (ball_rules::RollProbes(ProbeContact, pos, t.position(), h, ProbeLength())) {
        case ball_rules::Roll::On:
            break;
        case ball_rules::Roll::Falls:
            if (!isFlashing) DieByFalling();
            break;
        case ball_rules::Roll::HitsObstacle:
            if (!isFlashing) DieByObstacle();
            break;
        case ball_rules::Roll::ReachesWall:
            if (gm->GetGameState() == GameState::Playing) gm->PassLevel();
            break;
    }
}

void PlayerController::NoteFlight(float h, float dt) {
    if (h > 0.0f) {
        if (!airborne) {
            airborne = true;
            flightPeak = flightSeconds = 0.0f;
        }
        flightPeak = std::max(flightPeak, h);
        flightSeconds += dt;
    } else if (airborne) {
        airborne = false;
        flightSeconds += dt;
        // How high and how long, for whoever checks that a jump is the same on every device.
        if (Trace::IsOpen()) Trace::Event("landing", {{"peak", flightPeak}, {"seconds", flightSeconds}});
    }
}

void PlayerController::RequestLaneChange(Vector3 dir) {
    if (!isMovingOnXAxis) {
        StartSequence(MovingOnXAxis(dir));
    } else if (waitingLaneChange == 0.0f) {
        // A quick second swipe is meant: it runs when this lane change ends. Only one waits, so a burst of
        // swipes cannot keep the ball weaving long after the finger has stopped.
        waitingLaneChange = dir.x < 0 ? -1.0f : 1.0f;
    }
}

void PlayerController::StartWaitingLaneChange() {
    const float dir = waitingLaneChange;
    waitingLaneChange = 0.0f;
    if (dir != 0.0f && playerState == PlayerState::Living) StartSequence(MovingOnXAxis({dir, 0.0f, 0.0f}));
}

void PlayerController::DieByFalling() {
    SetPlayerState(PlayerState::Die);
    Debug::Log("outttttt");
    if (auto* ui = UIManager::Instance()) ui->ShowRR();
    StartSequence(AdsLoad());
    TakeDeathScreenshot();
    KestrovGames::PlaySoundEffect(&KestrovGames::SoundManager::fall);
    StartSequence(HandleFallDown());
}

void PlayerController::DieByObstacle() {
    if (auto* ui = UIManager::Instance()) ui->ShowRR();
    StartSequence(AdsLoad());
    Debug::Log("outttttt2");
    SetPlayerState(PlayerState::Die);
    TakeDeathScreenshot();
    KestrovGames::PlaySoundEffect(&KestrovGames::SoundManager::obstacle);
    StartSequence(HandleHitObstacle());
}
