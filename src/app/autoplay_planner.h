#pragma once
// What the built-in player sees and decides. It looks at the stretch of track ahead (ground, obstacles
// and where the sliding ones will be, coins, magnets, the finishing wall) and runs the ball's own rules of
// motion forward over about a second, choosing the line that survives and takes the most coins: stay,
// change lane, or jump with a chosen take-off speed. It decides; the driver turns a decision into a drag.
#include <cstddef>
#include <vector>

#include "platform/core/math.h"

class ObstacleController;

class AutoplayPlanner {
  public:
    enum class Move { None, Left, Right, Jump };
    struct Decision {
        Move move = Move::None;
        float jumpSpeed = 0;  // take-off speed, for a jump
    };

    // Frames of look-ahead in which moves may start.
    static constexpr int kHorizon = 75;
    // Take-off speeds a jump may use, lowest first.
    static constexpr float kJumpSpeeds[] = {13.0f, 17.0f, 21.0f, 25.0f};

    // The ball must be on the ground and not changing lane. `releaseDelay`: frames from now to the frame in
    // which a drag begun now is released (1 = the coming frame); `laterDelay`: the most that takes for the
    // drags of later moves.
    Decision Plan(int releaseDelay, int laterDelay);

    // Sized for the longest stretch of track it will ever look at, so a busier stretch later in the run
    // allocates nothing either.
    AutoplayPlanner();

  private:
    static constexpr std::size_t kMostJumpFrames = 600;
    struct Box {
        platform::Vector3 lo, hi;
    };
    struct Obstacle {
        Box box;
        // For a sliding one: its shift in x after each coming frame, slides_[slideFrom ..+ slideFrames].
        std::size_t slideFrom = 0, slideFrames = 0;
    };
    struct Item {
        platform::Vector3 centre;
        float reach;  // ball and item touch within this distance of centres
        float value;
    };
    struct Ball {
        float x, y, z, speed, turnTime, gravity, dt;
        bool magnetMode;
    };
    // The value of a path that dies.
    static constexpr float kDead = -1e9f;

    void Look(const Ball& ball, int frames);
    // Whether the ball's centre at (x, y) after `frame` coming frames (z follows from the frame) is safe.
    bool Safe(int frame, float x, float y) const;
    bool GroundUnder(float x, float z) const;
    bool GroundAt(float x, float z) const;
    float ItemsTouched(int frame, float x, float y) const;
    float BallZ(int frame) const { return ball_.z + ball_.speed * ball_.dt * static_cast<float>(frame); }
    // One move from the ground at `lane` after `frame` frames; the frame it leaves the ball free again in
    // `end`; the items taken, or kDead.
    float Stay(int frame, float lane, int& end) const;
    float LaneChange(int frame, float lane, float dir, int& end) const;
    float Jump(int frame, float lane, std::size_t kind, int& end) const;
    // The frames after a move in which the next drag is still on its way, rolling on in `lane`.
    float Settle(float lane, float value, int& end) const;
    float Value(int frame, int laneIndex) const;

    Ball ball_{};
    std::vector<Box> ground_;
    std::vector<Obstacle> obstacles_;
    std::vector<float> slides_;
    std::vector<Item> items_;
    float wallZ_ = 1e30f;
    int later_ = 0;       // frames a later move's drag may take to be released, once the ball is free
    int laneFrames_ = 0;  // frames a lane change keeps the ball busy
    // Heights after each frame of a jump: per take-off speed, as meant, a little slower and a little faster.
    // The lists, like the others, keep their storage from one plan to the next: planning allocates nothing
    // once warmed up, so the benchmarks' count of allocations per frame is the game's own.
    std::vector<std::vector<float>> jumps_;
    // Best value from the ground, per frame and lane, filled from the horizon back.
    std::vector<float> value_;
    std::vector<Decision> best_;
};
