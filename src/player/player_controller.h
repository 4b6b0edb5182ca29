#pragma once
// The ball: rolls forward by itself, changes lane on sideways drags, jumps on vertical ones, and probes
// the ground and the way ahead with short rays.
#include "game_flow/game_state.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "player/ball_motion.h"
#include "player/ball_rules.h"
#include "player/player_state.h"

class CameraController;

class PlayerController : public platform::Component {
  public:
    static PlayerController* Instance() { return instance_; }
    static platform::ClassEvent<PlayerState> PlayerStateChanged;

    // Configured with the screen.
    float thresholdX = 0.2f;
    float thresholdY = 0.1f;
    float jumpVelocity = 10;
    float maxJumpVelocity = 35;
    float fallingSpeed = -50;
    float magnetModeTime = 5;
    float flashingTime = 1;
    CameraController* cameraControl = nullptr;
    platform::GameObject* magnet = nullptr;
    platform::GameObject* trail = nullptr;
    platform::ParticleSystem* playerExplode = nullptr;
    platform::Rigidbody* rigid = nullptr;
    platform::MeshRenderer* meshRender = nullptr;
    platform::MeshFilter* meshFilter = nullptr;
    platform::SphereCollider* sphereCollider = nullptr;

    PlayerState GetPlayerState() const { return playerState; }
    bool IsOnMagnetMode() const { return isOnMagnetMode; }
    bool IsMovingOnXAxis() const { return isMovingOnXAxis; }
    // A lane change asked for during the running one, which starts when that one ends: -1 left, +1 right,
    // 0 none.
    float WaitingLaneChange() const { return waitingLaneChange; }
    bool IsFlashing() const { return isFlashing; }
    float MovingSpeed() const { return movingSpeed; }
    float TurnTime() const { return turnTime; }
    float CurrentJumpVelocity() const { return currentJumpVelocity; }

    // The ball's size: its collider's box (its picture's without one). The track is laid half of it below.
    platform::Vector3 GetSize() const;
    void SetMovingSpeed(float speed) { movingSpeed = speed; }
    void SetTurnTime(float time) { turnTime = time; }
    void EnableMagnetMode();
    void PlayerLiving();
    void PlayerDie();
    void GameManager_GameStateChanged(GameState obj);

    // The ball's size as its rules see it: its collider's (the same for every character and roll angle).
    float Radius() const;
    // The ray length of every probe: the collider's radius and a little more.
    float ProbeLength() const;
    // One of the ball's probes, from `origin` along `dir`: what it meets of the ground, the obstacles and
    // the finishing wall. A solid that holds the origin is met at once: a ball whose centre is inside a
    // block has hit it.
    static bool Probe(const platform::Vector3& origin, const platform::Vector3& dir, float length,
                      platform::RaycastHit& hit);
    // The same probe, as what it met is to the ball (the tag of the nearest collider).
    static ball_rules::Contact ProbeContact(const platform::Vector3& origin, const platform::Vector3& dir,
                                            float length);

    // Sequences.
    platform::Sequence MovingOnXAxis(platform::Vector3 dir);
    platform::Sequence HandleFallDown();
    platform::Sequence HandleHitObstacle();
    platform::Sequence EnablePlayer();
    platform::Sequence CountDownMagnetMode();
    platform::Sequence AdsLoad();
    void TakeDeathScreenshot();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Must run its first frame before the game controller's.
    int ExecutionOrder() const override { return -100; }

  private:
    void SetPlayerState(PlayerState value);
    platform::Vector3 PointerWorld() const;
    platform::Vector3 ScreenToWorld(platform::Vector2 pixel) const;
    // Starts a lane change, or keeps it for when the running one ends (one at most waits).
    void RequestLaneChange(platform::Vector3 dir);
    void StartWaitingLaneChange();
    // Keeps the current flight's peak and length; a landing is traced with them.
    void NoteFlight(float h, float dt);
    void DieByFalling();
    void DieByObstacle();

    static PlayerController* instance_;
    platform::Subscription stateChanged_;  // heard while enabled

    PlayerState playerState = PlayerState::Die;
    platform::Vector3 mouseDownPos{0.0f};
    platform::Vector2 mouseDownPixel{0.0f};  // where the press was on the screen
    platform::Vector3 modelAngles{0.0f};
    float movingSpeed = 0;
    float turnTime = 0;
    float currentJumpVelocity = 0;
    ball_motion::Fall fall;  // the height's own steps; its speed is currentJumpVelocity
    float placedHeight = 0;  // the height this controller last gave the ball
    bool airborne = false;
    float flightPeak = 0, flightSeconds = 0;
    bool isTouchDown = false;
    bool isMovingOnXAxis = false;
    float waitingLaneChange = 0;
    bool isFlashing = false;
    bool isOnMagnetMode = false;
};
